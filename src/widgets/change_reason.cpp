/*
 * Asks for the reason of a change to a day of a reopened month. Both forms return an empty text
 * when the database lacks the journal or month closing; the first reads the month's state and
 * passes it to the second.
 */
#include "widgets/change_reason.h"

#include "core/calendar.h"
#include "positions/month_close.h"

#include <QApplication>
#include <QInputDialog>

namespace sdelka {

std::optional<QString> askChangeReason(TDataModule6& dm, const QDate& day) {
    if (!dm.journalInstalled() || !dm.monthCloseInstalled())
        return QString();
    return askChangeReason(dm, day, MonthCloseStore(dm).stateOf(day));
}

std::optional<QString> askChangeReason(TDataModule6& dm, const QDate& day,
                                       const MonthState& state) {
    if (!dm.journalInstalled() || !dm.monthCloseInstalled())
        return QString();
    // Reopened: open now, and closed once before.
    if (state.closed || !state.at.isValid())
        return QString();
    bool given = false;
    const QString reason =
        QInputDialog::getText(QApplication::activeWindow(), QStringLiteral("Причина изменения"),
                              QStringLiteral("Месяц %1 %2 уже был закрыт. Причина изменения:")
                                  .arg(monthNames().value(day.month() - 1))
                                  .arg(day.year()),
                              QLineEdit::Normal, {}, &given);
    // Cancel gives nullopt so the caller can drop the change; an OK with blank text throws
    // Refusal, and a reason is kept without surrounding spaces.
    if (!given)
        return std::nullopt;
    if (reason.trimmed().isEmpty())
        throw Refusal(QStringLiteral("Укажите причину изменения: без нее изменение месяца, "
                                     "открытого после закрытия, не записывается."));
    return reason.trimmed();
}

} // namespace sdelka
