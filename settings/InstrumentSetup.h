#pragma once

#include <QString>
#include <QVariant>

class QCheckBox;
class QRect;
class QWidget;

// What the instrument identity screen and the dealer screen both do: the species pages of the sample editor (the
// project bits), clearing the instrument's data, and showing the server's answer to clearing its samples. GUI
// thread only; the questions and notices are modal boxes.
namespace InstrumentSetup {

// The bits of the stored project mode: cat and dog pages, large animals, exotic pets.
constexpr unsigned char PetBit = 0x01;
constexpr unsigned char BigAnimalsBit = 0x02;
constexpr unsigned char OtherBit = 0x08;

// A species box of the form, with its large indicator.
QCheckBox *addSpeciesBox(QWidget *parent, const char *name, const QRect &place);

// A question with "是" and "否"; true for "是".
bool ask(const QString &question);

// Ticks each box whose bit the stored mode holds, and writes the mode to the debug log.
void showProjectBits(QCheckBox *pet, QCheckBox *bigAnimals, QCheckBox *other);
// Stores the mode with the bit set (ticked) or cleared, the other bits kept. A mode the file refused is said
// ("保存失敗！") and the box shows the stored bit again.
void storeProjectBit(QCheckBox *box, unsigned char bit, bool ticked);
// The sample editor has pages only for the pet and exotic bits: when neither is stored, the user is told and the
// pet bit is added to whatever the mode holds.
void keepOneSpeciesPage(const QString &notice);

// After "是" to the question: the database and its backups are removed for good (the caller then has the database
// reopened, which creates it empty). False when the user declined. A clear that failed (nothing or not everything
// removed) says so with its own notice, and *cleared (when given) tells whether it succeeded; the caller still has
// the database reopened, so that whatever is left is opened again.
bool clearInstrumentData(const QString &question, bool *cleared = nullptr);

// The answer to the server clear (event 49, [result, text]): success shows successText, any other result the text
// that came with it. Other events are ignored.
void showServerClearAnswer(int event, const QVariant &value, const QString &successText);

} // namespace InstrumentSetup
