#include "ModalAnswerer.h"

#include <QDialog>
#include <QPointer>

namespace {
ModalAnswerer::Answerer &current()
{
    static ModalAnswerer::Answerer answerer;
    return answerer;
}

ModalAnswerer::UnexpectedBox &unexpected()
{
    static ModalAnswerer::UnexpectedBox handler;
    return handler;
}

// Ends a box that was answered (or not shown at all) the way closing it would, and gives its result.
int finish(QDialog *box, bool deleteOnClose)
{
    if (box->isVisible())
        box->reject();
    const int result = box->result();
    if (deleteOnClose)
        delete box;
    return result;
}
} // namespace

void ModalAnswerer::install(Answerer answerer) { current() = std::move(answerer); }

void ModalAnswerer::clear() { current() = nullptr; }

bool ModalAnswerer::isInstalled() { return bool(current()); }

void ModalAnswerer::setUnexpectedBoxHandler(UnexpectedBox handler) { unexpected() = std::move(handler); }

bool ModalAnswerer::takesOver() { return isInstalled() || bool(unexpected()); }

int ModalAnswerer::answer(QDialog *box, const QString &text)
{
    // As QDialog::exec(): the box must outlive its own close while the answer is read, and is deleted afterwards.
    const bool deleteOnClose = box->testAttribute(Qt::WA_DeleteOnClose);
    box->setAttribute(Qt::WA_DeleteOnClose, false);
    box->setResult(0);

    if (!isInstalled()) {
        // A copy, so that the handler may replace itself while it runs.
        const UnexpectedBox handler = unexpected();
        if (handler)
            handler(text);
        return finish(box, deleteOnClose);
    }

    box->setWindowModality(Qt::ApplicationModal);
    box->show();
    QPointer<QDialog> guard(box);
    // A copy, so that an answerer may replace itself while it runs.
    const Answerer answerer = current();
    answerer(box);
    if (!guard)
        return QDialog::Rejected;
    return finish(box, deleteOnClose);
}
