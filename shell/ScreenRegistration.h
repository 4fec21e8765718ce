#pragma once

// Fills the screen and dialog factories. Start-up calls it once before the first screen is requested, and each
// subsystem that brings screens or dialogs of its own registers them with the factories as well (before or after
// this call): every number that no class has taken gets a stand-in that keeps the number's title and leaving
// behaviour, so the program can be driven through every screen while parts of it are still missing.
void registerScreensAndDialogs();
