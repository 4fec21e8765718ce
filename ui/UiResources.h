#pragma once

// Makes the pictures and the application style sheet (":/...") available. They are compiled into a static library,
// where nothing would keep them linked in without an explicit call; the screen and dialog bases call it, and a
// test that only loads a picture calls it itself. Safe to call any number of times.
void initUiResources();
