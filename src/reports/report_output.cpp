/*
 * Turns built report pages into paint and hands it to a PDF file, the printer or the print
 * preview. Each page's bands and cells are scaled from millimetres to the device's dots, and
 * pageLayout gives the PDF and the printer the same page. presentPages ties the preview's paint
 * requests, its PDF command and any extra tool bar commands to the one pages vector, read by
 * reference while the preview is open.
 */
#include "reports/report_output.h"

#include "reports/report_text.h"
#include "spreadsheet/export_target.h"
#include "spreadsheet/whole_file.h"
#include "widgets/desktop.h"
#include "widgets/messages.h"

#include <QAction>
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>
#include <QToolBar>

namespace sdelka::report {

namespace {

// A4 with Margin millimetres on every side, portrait unless landscape is asked; a file and a
// printout share this page.
QPageLayout pageLayout(bool landscape) {
    return QPageLayout(QPageSize(QPageSize::A4),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(Margin, Margin, Margin, Margin), QPageLayout::Millimeter);
}

// The preview opens large on the screen of the window it belongs to, the page as wide as the
// view, so the text reads without zooming. The orientation is the layout's: a landscape month
// sheet turned to portrait would lose its last days, so the orientation buttons and the page
// setup, which could turn it too, are off.
void fitPreview(QPrintPreviewDialog& preview, QWidget* parent) {
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect room = screen->availableGeometry();
        // Nine tenths of the free area each way: a 1920×1040 work area gives a 1728×936 window.
        // Without any screen the dialog keeps its own size.
        preview.resize(room.width() * 9 / 10, room.height() * 9 / 10);
    }
    // The built-in actions are matched by their text translated in the dialog's own context, so
    // the match holds in whichever language its translations give.
    const auto builtIn = [](const char* text) {
        return QCoreApplication::translate("QPrintPreviewDialog", text);
    };
    for (QAction* action : preview.findChildren<QAction*>()) {
        if (action->objectName() == QLatin1String("fitWidthAction"))
            action->trigger();
        const QString text = action->text();
        if (text == builtIn("Portrait") || text == builtIn("Landscape") ||
            text == builtIn("Page setup"))
            action->setEnabled(false);
    }
}

// Millimetres to device dots: at 300 dpi, about 11.81 dots per millimetre, a 10 mm wide cell
// becomes about 118 dots.
QRectF scaled(const QRectF& mm, double dotsPerMm) {
    return QRectF(mm.x() * dotsPerMm, mm.y() * dotsPerMm, mm.width() * dotsPerMm,
                  mm.height() * dotsPerMm);
}

void paintAll(QPagedPaintDevice& device, const std::vector<Page>& pages) {
    QPainter painter(&device);
    const double dotsPerMm = device.logicalDpiX() / 25.4;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        // A paged device starts on its first page, so a new page is opened only before the second
        // and later ones.
        if (p > 0)
            device.newPage();
        paintPage(painter, pages[p], dotsPerMm);
    }
}

} // namespace

// Each band's fill, frame and rule lines are drawn before its cells, so a cell's own background
// covers the band's fill inside the cell.
void paintPage(QPainter& painter, const Page& page, double dotsPerMm) {
    QPen thin(Qt::black);
    thin.setWidthF(0.2 * dotsPerMm);
    for (const BuiltBand& band : page.bands) {
        const QRectF rect = scaled(band.rect, dotsPerMm);
        if (band.background)
            painter.fillRect(rect, *band.background);
        // The pen is set again for each band because a cell's text sets its own colour.
        painter.setPen(thin);
        if (band.frame)
            painter.drawRect(rect);
        if (band.lineAbove)
            painter.drawLine(rect.topLeft(), rect.topRight());
        if (band.lineBelow)
            painter.drawLine(rect.bottomLeft(), rect.bottomRight());
        for (const BuiltCell& cell : band.cells) {
            const QRectF box = scaled(cell.rect, dotsPerMm);
            if (cell.background)
                painter.fillRect(box, *cell.background);
            if (cell.frame)
                painter.drawRect(box);
            if (cell.lines.isEmpty() || cell.text.isEmpty())
                continue;
            painter.setFont(printFont(cell.points, cell.bold));
            painter.setPen(cell.colour.value_or(Qt::black));
            // The engine laid the text into the cell (smaller or in lines): it is drawn whole.
            const QRectF inner =
                box.adjusted(CellPadding * dotsPerMm, 0, -CellPadding * dotsPerMm, 0);
            // The laid lines are joined with line breaks so the painter draws them as the engine
            // laid them, inside the cell less CellPadding on the left and right.
            painter.drawText(inner, int(cell.alignment), cell.lines.join(QLatin1Char('\n')));
        }
    }
}

QByteArray pdfBytes(const std::vector<Page>& pages, bool landscape) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The writer lives in its own block so that it and its painting are done before the
        // buffer's bytes are read.
        QPdfWriter writer(&buffer);
        writer.setPageLayout(pageLayout(landscape));
        writer.setResolution(300);
        writer.setCreator(QStringLiteral("Sdelka"));
        paintAll(writer, pages);
    }
    return buffer.data();
}

QString writePdf(const std::vector<Page>& pages, bool landscape, const QString& path) {
    const std::optional<WriteFailure> failure =
        writeWholeFile(path, pdfBytes(pages, landscape), Replace::Allowed);
    // An empty string means the file was written; otherwise the failure's text for the user.
    return failure ? failure->text : QString();
}

void presentPages(const std::vector<Page>& pages, bool landscape, const QString& title,
                  const QString& fileName, QWidget* parent,
                  const std::vector<PreviewAction>& actions) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(pageLayout(landscape));
    printer.setDocName(title);
    QPrintPreviewDialog preview(&printer, parent);
    preview.setWindowTitle(title);
    // The lambda holds pages by reference; it stays valid because the dialog is a local of this
    // call and goes with it.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&pages](QPrinter* device) { paintAll(*device, pages); });
    // Without a tool bar the preview opens with neither the PDF command nor the extra actions.
    if (auto* toolbar = preview.findChild<QToolBar*>()) {
        QAction* pdf = toolbar->addAction(QStringLiteral("PDF…"));
        pdf->setObjectName(QStringLiteral("PdfAction"));
        QObject::connect(pdf, &QAction::triggered, &preview, guarded([&] {
                             const ExportTarget& target = ExportTarget::program();
                             QDir().mkpath(target.directory());
                             const QString path =
                                 askFileName(&preview, QStringLiteral("PDF…"),
                                             target.freeFileFor(fileName, QStringLiteral(".pdf")),
                                             QStringLiteral("PDF (*.pdf)"));
                             // An empty path means the user cancelled, and nothing is written.
                             if (path.isEmpty())
                                 return;
                             const QString failure = writePdf(pages, landscape, path);
                             if (!failure.isEmpty())
                                 showError(failure);
                         }));
        for (const PreviewAction& extra : actions) {
            QAction* action = toolbar->addAction(extra.text);
            action->setObjectName(extra.name);
            QObject::connect(action, &QAction::triggered, &preview, guarded(extra.run));
        }
    }
    fitPreview(preview, parent);
    showPreview(preview);
}

} // namespace sdelka::report
