#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

// Ordering of dotted version texts ("1.1.2.6"), shared by the server's package question and the installer.
namespace VersionNumber {

// The number of a dotted version text: split at "." (empty parts kept), part i of n (from 0 at the left) weighs
// 100 to the power n - 1 - i, and the number is the sum. A part that is not a decimal int (an empty one included)
// counts 0. A part of 100 or more therefore carries into the part before it ("1.100" and "2.0" are both 200), and
// fewer parts weigh less ("1.1.3" is 10103). Empty when the sum, or a part's weighted value, leaves the 64-bit
// range.
std::optional<qint64> of(const QString &dotted);

// True only when both numbers exist and the candidate's is strictly greater: a version whose number cannot be
// formed is never newer, and nothing is newer than it.
bool isNewer(const QString &candidateDotted, const QString &currentDotted);

} // namespace VersionNumber
