/*
 * Turns query values into text in the user's locale: shownText applies a chosen kind and falls
 * back to displayText, which picks a form by the value's runtime type. A null value gives an empty
 * text on both paths.
 */
#include "data/shown_value.h"

#include "core/position_rules.h"
#include "data/dataset.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

namespace sdelka {

QString shownText(const QVariant& value, Shown shown) {
    if (value.isNull())
        return {};
    const QLocale locale;
    switch (shown) {
    case Shown::Money:
        return decimalOf<2>(value).toString(locale);
    case Shown::Price:
        return shownPrice(decimalOf<4>(value));
    case Shown::Date:
        return locale.toString(value.toDate(), QLocale::ShortFormat);
    case Shown::AsIs:
        break;
    }
    return displayText(value);
}

QString displayText(const DataSet& set, const QString& field) {
    return displayText(set.field(field), set.isDecimalColumn(set.fieldIndex(field)));
}

QString displayText(const QVariant& value, bool decimalColumn) {
    if (value.isNull())
        return {};
    const QLocale locale;
    // Decimal columns come as exact text with "."; "2.500000" loses its zeros to "2.5" and then
    // takes the locale's point, "3.000" becomes "3", and text without a point is kept as it is.
    if (decimalColumn && value.typeId() == QMetaType::QString) {
        QString text = value.toString();
        if (const qsizetype point = text.indexOf(QLatin1Char('.')); point >= 0) {
            while (text.endsWith(QLatin1Char('0')))
                text.chop(1);
            if (text.endsWith(QLatin1Char('.')))
                text.chop(1);
            else
                text.replace(point, 1, locale.decimalPoint());
        }
        return text;
    }
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // Shortest digits, with group separators removed, so 1234.5 never shows grouped.
        return locale.toString(value.toDouble(), 'f', QLocale::FloatingPointShortest)
            .remove(locale.groupSeparator());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QString::number(value.toLongLong());
    case QMetaType::QDate:
        return locale.toString(value.toDate(), QLocale::ShortFormat);
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // A value at exactly midnight is shown as its date alone; any other time shows both.
        if (dt.time() == QTime(0, 0))
            return locale.toString(dt.date(), QLocale::ShortFormat);
        return locale.toString(dt, QLocale::ShortFormat);
    }
    default:
        return value.toString();
    }
}

} // namespace sdelka
