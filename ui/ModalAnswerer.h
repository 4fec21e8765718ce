#pragma once

#include <functional>

class QDialog;

// Lets tests answer modal boxes without a nested event loop. While an answerer is installed, exec() of the boxes
// that consult it shows the box, hands it to the answerer (which presses a button, reads the texts, or does
// nothing) and returns at once: a box the answerer left open is rejected, as closing it would do.
class ModalAnswerer
{
public:
    using Answerer = std::function<void(QDialog *box)>;

    static void install(Answerer answerer);
    static void clear();
    static bool isInstalled();

    // What exec() runs while an answerer is installed: same result and same end of a delete-on-close box.
    static int answer(QDialog *box);
};
