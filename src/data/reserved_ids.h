#pragma once

namespace sdelka {

// Ids fixed in statements throughout the program.
namespace reserved {
constexpr int HouseholdWorks = 7777;   // "хоз. работы"
constexpr int AveragePiecework = 7778; // "среднесдельная"
constexpr int HelperShare = 7779;      // operation of a helper worker's position
constexpr int PaintingOperator = 7780; // product and operation of a painting operator's share
constexpr int BrigadeHelper = 7781;    // product and operation of a brigade helper's share
} // namespace reserved

// A position that is a share of another's work: a helper's, a painting operator's or a
// brigade helper's.
constexpr bool isShareOperation(int operation) {
    return operation == reserved::HelperShare || operation == reserved::PaintingOperator ||
           operation == reserved::BrigadeHelper;
}

} // namespace sdelka
