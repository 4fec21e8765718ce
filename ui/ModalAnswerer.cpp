#include "ModalAnswerer.h"

#include <QDialog>
#include <QPointer>

namespace {
ModalAnswerer::Answerer &current()
{
    static ModalAnswerer::Answerer answerer;
    return answerer;
}
} // namespace

void ModalAnswerer::install(Answerer answerer) { current() = std::move(answerer); }

void ModalAnswerer::clear() { current() = nullptr; }

bool ModalAnswerer::isInstalled() { return bool(current()); }

int ModalAnswerer::answer(QDialog *box)
{
    // As QDialog::exec(): the box must outlive its own close while the answer is read, and is deleted afterwards.
    const bool deleteOnClose = box->testAttribute(Qt::WA_DeleteOnClose);
    box->setAttribute(Qt::WA_DeleteOnClose, false);
    box->setResult(0);
    box->setWindowModality(Qt::ApplicationModal);
    box->show();

    QPointer<QDialog> guard(box);
    // A copy, so that an answerer may replace itself while it runs.
    const Answerer answerer = current();
    if (answerer)
        answerer(box);
    if (!guard)
        return QDialog::Rejected;
    if (box->isVisible())
        box->reject();
    const int result = box->result();
    if (deleteOnClose)
        delete box;
    return result;
}
