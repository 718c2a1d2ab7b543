#pragma once

#include "reports/report_layout.h"

#include <QPainter>
#include <QWidget>

#include <functional>

namespace sdelka::report {

// Paints one built page; the painter's device is a page of A4 in the layout's orientation with
// 10 mm margins, its origin at the top left margin. The preview, the printer and the PDF file
// all paint through here.
void paintPage(QPainter& painter, const Page& page, double dotsPerMm);

// The pages as a PDF document.
QByteArray pdfBytes(const std::vector<Page>& pages, bool landscape);
// Writes the pages into a PDF file whole or not at all, replacing an older one only when the
// new one is written; the one line that says why it could not be, or nothing.
QString writePdf(const std::vector<Page>& pages, bool landscape, const QString& path);

// More commands of the preview's tool bar, such as the report's spreadsheet.
struct PreviewAction {
    QString text;
    QString name; // the action's object name
    std::function<void()> run;
};
// Shows the pages in the print preview, from which the user prints them or saves them as a PDF
// file ("PDF…", which offers "{fileName}.pdf" in the export folder, or the first free copy).
void presentPages(const std::vector<Page>& pages, bool landscape, const QString& title,
                  const QString& fileName, QWidget* parent,
                  const std::vector<PreviewAction>& actions = {});

} // namespace sdelka::report
