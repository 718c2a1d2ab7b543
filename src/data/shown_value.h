#pragma once

#include <QString>
#include <QVariant>

namespace sdelka {

class DataSet;

// How a value is shown on screen and on paper: as it comes (numbers shortest, in the user's
// format); as money, two decimals with the user's group separator ("1 234,50"); as a piece
// price, two to four decimals as stored ("2,50", "0,1667"); or a date and time as its date
// alone.
enum class Shown { AsIs, Money, Price, Date };

// The text of a value as that kind shows it; empty for none.
QString shownText(const QVariant& value, Shown shown);

// The text of a value as it comes: numbers and dates in the user's locale. A decimal column's
// exact text ("2.500000") is shown as a number too, without its trailing zeros.
QString displayText(const QVariant& value, bool decimalColumn = false);
// A field of the current row of a data set, shown as it comes.
QString displayText(const DataSet& set, const QString& field);

} // namespace sdelka
