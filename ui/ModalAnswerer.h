#pragma once

#include <QString>
#include <functional>

class QDialog;

// Lets tests answer modal boxes without a nested event loop. While an answerer is installed, exec() of the boxes
// that consult it shows the box, hands it to the answerer (which presses a button, reads the texts, or does
// nothing) and returns at once: a box the answerer left open is rejected, as closing it would do.
//
// While no answerer is installed but an unexpected-box handler is (the test harness sets one for every test), a box
// that opens is not shown: the handler is told its text and the box is rejected at once, so a test that did not
// expect it fails instead of waiting for a press that never comes.
class ModalAnswerer
{
public:
    using Answerer = std::function<void(QDialog *box)>;
    using UnexpectedBox = std::function<void(const QString &text)>;

    static void install(Answerer answerer);
    static void clear();
    static bool isInstalled();

    static void setUnexpectedBoxHandler(UnexpectedBox handler);
    // Whether exec() must come here rather than run its own modal loop.
    static bool takesOver();

    // What exec() runs when taken over: same result and same end of a delete-on-close box. The text names the box
    // to the unexpected-box handler.
    static int answer(QDialog *box, const QString &text = QString());
};
