#pragma once

// The instrument's eMMC partitions and where the upgrade mounts them: the boot partition (vfat: kernel image,
// spare image, device tree) and the root partition (ext3, holding "/app"). Paths as on the board; the screen
// resolves them through the path seam.
namespace Partitions {
constexpr char BootDevice[] = "/dev/mmcblk1p1";
constexpr char RootDevice[] = "/dev/mmcblk1p2";
constexpr char BootMount[] = "/mnt/mmcblk1p1";
constexpr char RootMount[] = "/mnt/mmcblk1p2";
} // namespace Partitions
