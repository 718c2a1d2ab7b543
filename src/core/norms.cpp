/*
 * Turns a norm's three typed fields into a Norm. It checks them in order (norm, price, bonus) and
 * stops at the first bad field with that field's message.
 */
#include "core/norms.h"

namespace sdelka {

namespace {
// The text is trimmed before toInt, so " 12 " reads as 12, while empty text or a fraction such as
// "1,5" gives none.
std::optional<int> parseWhole(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}
} // namespace

NormCheck checkNorm(const NormInput& input) {
    const auto norma = parseWhole(input.norma);
    if (!norma || *norma < 0)
        return {std::nullopt, QStringLiteral("Норматив должен быть целым числом не меньше 0.")};
    const auto price = Price::parse(input.price);
    if (!price || price->sign() < 0)
        return {std::nullopt, QStringLiteral("Цена должна быть числом не меньше 0.")};
    // An empty bonus counts as 0, whereas an empty norm is refused.
    const auto prize =
        input.prize.trimmed().isEmpty() ? std::optional<int>(0) : parseWhole(input.prize);
    if (!prize || *prize < 0)
        return {std::nullopt, QStringLiteral("Премия должна быть целым числом не меньше 0.")};
    return {Norm{*norma, *price, *prize}, {}};
}

} // namespace sdelka
