#pragma once

#include <QString>
#include <memory>

class StartedProcess;

// The upgrade package on a USB stick: found by listing the stick's folder and copied into the app dir, both through
// the checked files of the stick (platform/CheckedFile.h) and both off the GUI thread, since a stick of many files
// takes seconds to list and a stick may be slow, or made to be.
namespace StickPackage {

// The stick's package: the first regular "*.ota" file, in name order, whose name holds "MQ_SOC" (case-sensitive);
// empty when there is none. Links, FIFOs and devices are never taken.
QString find(const QString &folder);

// Starts copying the package into target on a thread of its own. The stick's file is opened once, without following
// a link or waiting on a FIFO, its size checked on what was opened against the app dir's free space (room for the
// package and its unpack, the reserve left; UpgradePackage::packageFitsAppDir()), and the bytes
// copied from that same file: a file swapped or grown on the stick after its check is refused. The copy replaces
// target only when it is whole. The handle's process ends with 0 when the copy is in place, with NoRoom when the
// package is too large for the app dir and with Refused when it was refused otherwise (target then as it was in
// both); stop() ends it early, and so does dropping the handle.
enum CopyRefusal { Refused = 1, NoRoom = 2 };
std::shared_ptr<StartedProcess> startCopy(const QString &package, const QString &target);

} // namespace StickPackage
