#pragma once

#include "data/data_module.h"
#include "positions/month_close.h"

#include <QDate>
#include <QString>

#include <optional>

namespace sdelka {

// The reason for a change of a day in a month that was closed and opened again, asked of the
// user where the database keeps the change history ("Причина изменения"): an empty text where
// none is asked, nothing when the user cancels. An empty answer is refused (Refusal).
std::optional<QString> askChangeReason(TDataModule6& dm, const QDate& day);
// The same for a month whose state was read already (MonthStateRead).
std::optional<QString> askChangeReason(TDataModule6& dm, const QDate& day, const MonthState& state);

} // namespace sdelka
