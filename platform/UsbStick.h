#pragma once

#include "Paths.h"

#include <QLatin1String>
#include <QString>

// The USB stick as the board presents it: the device node appears while a stick is plugged in, and the stick is
// mounted at the folder. Every use of the stick names its place through here.
namespace UsbStick {

constexpr char NodePath[] = "/dev/udisk11110";
constexpr char MountPath[] = "/run/media/udisk11110";

// The node and the mount folder on this machine (below the sys root on a host and in tests).
inline QString node() { return Paths::resolve(QLatin1String(NodePath)); }
inline QString mountDir() { return Paths::resolve(QLatin1String(MountPath)); }

} // namespace UsbStick
