/*
 * Exercises an on-screen input panel against a real form of Qt fields and checks three things: the
 * text that arrives in the field, whether and where the panel shows, and which type and page it
 * reports. A test calls start() to configure the panel, run its deferred start on the fixture's
 * clock and build the form. It then presses a field so the panel opens and sends keys through the
 * helpers. Time moves only when a test advances the clock, so delayed hiding can be checked before
 * and after the step. Most tests are table driven: a function ending in _data supplies the rows
 * for the function of the same name.
 */
#include "PanelFixture.h"

#include "core/SystemConfig.h"
#include "inputpanel/frmInputNumber.h"
#include "platform/Clock.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTextEdit>
#include <QWindow>
#include <QtTest>

namespace {

// Counts the presses that reach a widget.
class PressCounter : public QObject
{
public:
    int presses = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress)
            ++presses;
        // Returning false lets the press go on to later filters and to the widget, so counting
        // does not change the behaviour under test.
        return false;
    }
};

// A screen of fields, as the application's screens have them: a real, active window on the 1024 x 600 screen.
struct Form
{
    Form()
    {
        window.setGeometry(0, 0, 1024, 600);
        const auto place = [this](QWidget *w, const char *name, int y) {
            // Parenting comes before window.show(), so the fields appear together with the window.
            // The object name set next is what field() searches for.
            w->setParent(&window);
            w->setObjectName(QLatin1String(name));
            w->setGeometry(10, y, 200, 30);
        };
        place(&line, "line", 70);
        place(&line2, "line2", 300);
        place(&text, "text", 110);
        place(&plain, "plain", 150);
        place(&spin, "spin", 190);
        place(&dspin, "dspin", 230);
        place(&combo, "combo", 340);
        place(&choice, "choice", 380);
        place(&disabled, "disabled", 420);
        place(&readOnly, "readOnly", 460);
        place(&noinput, "noinput", 500);
        place(&button, "button", 540);
        place(&password, "password", 70);
        // The lambda puts the field at x 10, exactly on top of "line". Moving it to x 300 clears
        // that field, which ends before x 210.
        password.move(300, 70);
        // A spin box accepts 0 to 99 by default. The wider range also lets in a minus sign and up
        // to four digits.
        spin.setRange(-1000, 1000);
        dspin.setRange(-1000, 1000);
        // An editable combo holds a line edit to type into. The second combo stays a plain list,
        // which is the case where the panel must not open.
        combo.setEditable(true);
        choice.addItems({QStringLiteral("a"), QStringLiteral("b")});
        disabled.setEnabled(false);
        readOnly.setReadOnly(true);
        // A dynamic property on an otherwise ordinary line edit. The field still takes the focus,
        // but the panel is expected to stay away.
        noinput.setProperty("noinput", true);
        password.setEchoMode(QLineEdit::Password);
        window.show();
        window.activateWindow();
        // Makes the window active at once instead of waiting for the window system, because
        // QApplication::focusWidget() only follows the focus inside the active window.
        QApplication::setActiveWindow(&window);
    }

    // Gives null for a name that no child carries, so names in the test tables must match those
    // set in the constructor.
    QWidget *field(const QString &name) { return window.findChild<QWidget *>(name); }

    // What a field shows as typed text.
    QString typed(const QString &name)
    {
        // The field classes tried here do not derive from one another, so the order of the casts
        // does not matter. A push button, or a name that is not found, gives an empty string.
        QWidget *w = field(name);
        if (auto *e = qobject_cast<QLineEdit *>(w))
            return e->text();
        if (auto *e = qobject_cast<QTextEdit *>(w))
            return e->toPlainText();
        if (auto *e = qobject_cast<QPlainTextEdit *>(w))
            return e->toPlainText();
        if (auto *e = qobject_cast<QAbstractSpinBox *>(w))
            return e->text();
        if (auto *e = qobject_cast<QComboBox *>(w))
            return e->currentText();
        return QString();
    }

    // Must stay declared before the fields. Members are destroyed in reverse order, so each field
    // dies first and takes itself out of the window. In the other order the window would delete
    // its children, which are members and not heap objects.
    QWidget window;
    QLineEdit line, line2, disabled, readOnly, noinput, password;
    QTextEdit text;
    QPlainTextEdit plain;
    QSpinBox spin;
    QDoubleSpinBox dspin;
    QComboBox combo, choice;
    QPushButton button;
};

} // namespace

// Qt Test runs the private slots as tests, with init() and cleanup() around each test and each
// data row. The panel and form are therefore new each time, and no row sees text or focus left by
// another.
class tst_frmInput2019Typing : public QObject
{
    Q_OBJECT

    std::unique_ptr<PanelFixture> f;
    // Declared after the fixture, so that it is also destroyed before it.
    std::unique_ptr<Form> form;

    // A fresh panel configured as start-up does it, in the language's type, its focus tracking running.
    void start(int language, const QString &inputType, bool onlyControl = false)
    {
        // Each test sets the language itself, here or directly, so none depends on the value the
        // previous one left behind.
        SystemConfig::GetInstance()->setSystemLanguage(language);
        f->configureAsStartup(inputType);
        // Set before the clock moves, so the mode is already in place when the deferred start
        // runs.
        f->panel->setOnlyControl(onlyControl);
        // Reaches the panel's deferred start. Without this step a press on a field does not open
        // the panel, as deferredStartTracksTheWholeApplication() shows.
        f->clock->advance(100);
        // Built after the clock step, so the activation of the window and later focus changes
        // happen while the panel is already tracking.
        form = std::make_unique<Form>();
        QCOMPARE(QApplication::activeWindow(), &form->window);
    }

    // A press on the field; the text cursor then goes to the end, where a user would go on typing.
    void press(QWidget *w)
    {
        // The click is sent straight to the widget, whatever may lie over it on the screen, and it
        // still passes the application's event filters. It also sets the text cursor near the
        // start of the text, hence the moves below.
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(5, 5));
        // The argument false moves the cursor without selecting. With "abc" in the field, a
        // Backspace then removes the "c".
        if (auto *edit = qobject_cast<QLineEdit *>(w))
            edit->end(false);
        if (auto *edit = qobject_cast<QTextEdit *>(w))
            edit->moveCursor(QTextCursor::End);
    }
    // Looks the field up by object name. The pointer overload also serves fields that are not part
    // of the form, such as a line edit in a dialog.
    void press(const QString &field) { press(form->field(field)); }

    // Clicks keys by name; the number pad's and the symbols page's keys are named under their container.
    void keys(const QStringList &names)
    {
        for (const QString &name : names) {
            // "btnq" gives one part and is looked up by name alone. "widgetNumber/btnDelete" gives
            // two, so the key btnDelete is looked up under widgetNumber, which tells it apart from
            // the key of the same name on the letter page.
            const QStringList parts = name.split(QLatin1Char('/'));
            QPushButton *key = parts.size() == 2 ? f->key(parts[1].toLatin1(), parts[0].toLatin1())
                                                 : f->key(name.toLatin1());
            // On failure this returns from the helper before a null key is clicked, and names the
            // missing key in the message.
            QVERIFY2(key, qPrintable(name));
            QTest::mouseClick(key, Qt::LeftButton);
        }
    }

    // Taps the panel's own widgets by name the way a pointer does: through the panel's window, past both
    // application-wide filters, to whatever child lies under the point.
    void taps(const QStringList &names)
    {
        // A widget has a window handle only once its native window exists, so the panel must have
        // been shown before taps() is called.
        QWindow *window = f->panel->windowHandle();
        QVERIFY(window && f->panel->isVisible());
        for (const QString &name : names) {
            QWidget *target = f->child(name.toLatin1());
            QVERIFY2(target && target->isVisible(), qPrintable(name));
            // The click goes to the panel's window, so the centre of the target has to be
            // expressed in the panel's coordinates.
            const QPoint spot = target->mapTo(f->panel, target->rect().center());
            // Proves that nothing covers the target at that point. Otherwise the click would land
            // on another widget and the row would test the wrong key.
            QCOMPARE(f->panel->childAt(spot), target);
            QTest::mouseClick(window, Qt::LeftButton, {}, spot);
        }
    }

    // The spelling being composed, as the panel displays it. Empty means that nothing is composed.
    QString composition() const { return f->label("labPinYin")->text(); }

    QPushButton *symbolKey(const QString &text)
    {
        // Finds a key by the text it shows at the moment, because that text changes with the
        // symbol group. A symbol that is not in the current group gives null.
        for (QPushButton *key : f->child("widgetChar")->findChildren<QPushButton *>())
            if (key->text() == text)
                return key;
        return nullptr;
    }

public:
    // Qt Test calls a static initMain() before the application object is created, which is when
    // the screen setup must be in place. The size matches the form's window.
    static void initMain() { useOffscreenScreens({QRect(0, 0, 1024, 600)}); }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<PanelFixture>();
    }

    void cleanup()
    {
        // The form goes first, while the panel that may still refer to one of its fields is alive.
        form.reset();
        f.reset();
    }

    void deferredStartTracksTheWholeApplication()
    {
        // start() cannot be used here: it advances the clock before it builds the form, and this
        // test needs a press before that step.
        SystemConfig::GetInstance()->setSystemLanguage(1);
        f->configureAsStartup(QStringLiteral("english"));
        form = std::make_unique<Form>();
        press(QStringLiteral("line"));
        QVERIFY(!f->panel->isVisible()); // nothing is tracked before the deferred start
        f->clock->advance(100);
        // The first press already left the focus in "line". Moving it to the button makes the
        // second press a real change of focus.
        form->button.setFocus();
        press(QStringLiteral("line"));
        QVERIFY(f->panel->isVisible());
    }

    void fieldsThatTakeThePanel_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("shows");
        // False means that the focus is not checked for the row, not that the field must be
        // without it.
        QTest::addColumn<bool>("takesFocus");
        QTest::newRow("line edit") << "line" << true << true;
        QTest::newRow("text edit") << "text" << true << true;
        QTest::newRow("plain text edit") << "plain" << true << true;
        QTest::newRow("spin box") << "spin" << true << true;
        QTest::newRow("double spin box") << "dspin" << true << true;
        QTest::newRow("editable combo") << "combo" << true << true;
        // Its list pops up and takes the focus.
        QTest::newRow("choice combo") << "choice" << false << false;
        QTest::newRow("disabled") << "disabled" << false << false;
        QTest::newRow("read-only") << "readOnly" << false << true;
        QTest::newRow("noinput") << "noinput" << false << true;
        QTest::newRow("push button") << "button" << false << true;
    }

    void fieldsThatTakeThePanel()
    {
        QFETCH(QString, field);
        QFETCH(bool, shows);
        QFETCH(bool, takesFocus);
        start(1, QStringLiteral("english"));
        QWidget *w = form->field(field);
        PressCounter counter;
        // Installed on the field itself, so it counts what gets past the application-wide filters.
        w->installEventFilter(&counter);
        press(w);
        QCOMPARE(f->panel->isVisible(), shows);
        // One press exactly: the panel's tracking may neither swallow the user's click nor deliver
        // it twice. The disabled field is left out of the count.
        if (w->isEnabled())
            QCOMPARE(counter.presses, 1);
        if (takesFocus)
            QCOMPARE(QApplication::focusWidget(), w);
        if (shows) {
            // The panel never takes the focus or the active window from the form.
            QCOMPARE(QApplication::activeWindow(), &form->window);
            QCOMPARE(f->panel->getCurrentWidget(), w);
            QVERIFY(!f->panel->isActiveWindow());
            // Clicking a key must not pull the focus out of the field, or the next key would have
            // no target.
            QTest::mouseClick(f->key("btnq"), Qt::LeftButton);
            QCOMPARE(QApplication::focusWidget(), w);
            QVERIFY(f->panel->isVisible());
        }
    }

    void earlierApplicationFiltersStillSeeKeyPresses()
    {
        // The main window filters the application before the panel's deferred start, and beeps at every press.
        PressCounter mainWindowFilter;
        // Qt calls the filter installed last first. The panel's filters therefore run ahead of
        // this one, and a press they consumed would never be counted here.
        qApp->installEventFilter(&mainWindowFilter);
        start(1, QStringLiteral("english"));
        press(QStringLiteral("line"));
        // The press on the field has been counted too, so the key is judged by the difference: one
        // click, one more press.
        const int before = mainWindowFilter.presses;
        QVERIFY(before >= 1);
        keys({QStringLiteral("btnq")});
        QCOMPARE(mainWindowFilter.presses, before + 1);
        QCOMPARE(form->line.text(), QStringLiteral("q"));
        qApp->removeEventFilter(&mainWindowFilter);
    }

    void focusLeavingTheField_data()
    {
        QTest::addColumn<QString>("to");
        // Tells whether the panel is gone as soon as the focus moves, or only after the clock's
        // next millisecond.
        QTest::addColumn<bool>("hiddenAtOnce");
        QTest::newRow("read-only field, 1 ms later") << "readOnly" << false;
        QTest::newRow("push button, at once") << "button" << true;
        QTest::newRow("nothing, at once") << "" << true;
    }

    void focusLeavingTheField()
    {
        QFETCH(QString, to);
        QFETCH(bool, hiddenAtOnce);
        start(1, QStringLiteral("english"));
        press(QStringLiteral("line"));
        QVERIFY(f->panel->isVisible());
        // The empty name stands for a focus that goes nowhere: the field simply gives it up.
        if (to.isEmpty())
            form->line.clearFocus();
        else
            form->field(to)->setFocus();
        // For the read-only field the panel is still visible here and hidden after the 1 ms step.
        // In the other two rows it is hidden at both points. The field is forgotten in all three.
        QCOMPARE(f->panel->isVisible(), !hiddenAtOnce);
        f->clock->advance(1);
        QVERIFY(!f->panel->isVisible());
        QCOMPARE(f->panel->getCurrentWidget(), nullptr);
    }

    void aPressOnAnotherFieldLeavesThePanelInPlace()
    {
        start(1, QStringLiteral("english"));
        press(QStringLiteral("line"));
        const QPoint at = f->panel->pos();
        // The panel opens at the field's left edge, x 10, and just below it: the field starts at y
        // 70 and is 30 high, and 70 + 30 + 1 = 101.
        QCOMPARE(at, QPoint(10, 101));
        // This field lies at y 300, so a panel that was placed anew for it would show a different
        // position. Only the target of the keys may change.
        press(QStringLiteral("line2"));
        QVERIFY(f->panel->isVisible());
        QCOMPARE(f->panel->pos(), at);
        keys({QStringLiteral("btnq")});
        QCOMPARE(form->line2.text(), QStringLiteral("q"));
        QCOMPARE(form->line.text(), QString());
    }

    void hidingKeepsOrForgetsTheField_data()
    {
        QTest::addColumn<int>("how");
        QTest::addColumn<bool>("keeps");
        QTest::newRow("hidePanel(false)") << 0 << true;
        QTest::newRow("hidePanel(true)") << 1 << false;
        QTest::newRow("hidePanel()") << 2 << false;
    }

    void hidingKeepsOrForgetsTheField()
    {
        QFETCH(int, how);
        QFETCH(bool, keeps);
        start(1, QStringLiteral("english"));
        press(QStringLiteral("line"));
        // The third way calls the slot by name with no argument, as a connection or a queued call
        // might. It must forget the field just as hidePanel(true) does.
        if (how == 0)
            f->panel->hidePanel(false);
        else if (how == 1)
            f->panel->hidePanel(true);
        else
            QVERIFY(QMetaObject::invokeMethod(f->panel, "hidePanel"));
        QVERIFY(!f->panel->isVisible());
        QCOMPARE(f->panel->getCurrentWidget(), keeps ? &form->line : nullptr);
    }

    void englishKeys_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<int>("returns");
        // Splits a list at single spaces, so "btnq btnw" becomes two key names. Key names
        // themselves contain no space.
        const auto k = [](const char *list) { return QString::fromLatin1(list).split(QLatin1Char(' ')); };
        QTest::newRow("letters") << "line" << "" << k("btnq btnw") << "qw" << true << 0;
        // The upper key is a toggle: the first press makes q a "Q", the second switches back, and
        // w stays "w".
        QTest::newRow("letters after upper") << "line" << "" << k("btnUpper btnq btnUpper btnw") << "Qw" << true << 0;
        QTest::newRow("space") << "line" << "" << k("btna btnSpace btnb") << "a b" << true << 0;
        QTest::newRow("delete sends Backspace") << "line" << "abc" << k("btnDelete") << "ab" << true << 0;
        QTest::newRow("text edit") << "text" << "" << k("btnq btnSpace btnw") << "q w" << true << 0;
        QTest::newRow("plain text edit") << "plain" << "" << k("btnq") << "q" << true << 0;
        QTest::newRow("editable combo") << "combo" << "" << k("btnq btnw") << "qw" << true << 0;
        QTest::newRow("enter, line edit") << "line" << "ab" << k("btnEnter") << "ab" << false << 1;
        // A text edit takes Enter as a line break and keeps the panel. The count is 0 because only
        // the line edit's returnPressed is watched.
        QTest::newRow("enter, text edit") << "text" << "ab" << k("btnEnter") << "ab\n" << true << 0;
        // The word "enterhide" in a row's name is read by the test, which sets the property of
        // that name. Renaming the row would change what it tests.
        QTest::newRow("enter, text edit, enterhide") << "text" << "ab" << k("btnEnter") << "ab\n" << false << 0;
        QTest::newRow("enter, line edit, no enterhide") << "line" << "ab" << k("btnEnter") << "ab" << true << 1;
        QTest::newRow("close") << "line" << "ab" << k("btnClose") << "ab" << false << 0;
    }

    void englishKeys()
    {
        QFETCH(QString, field);
        QFETCH(QString, before);
        QFETCH(QStringList, keys);
        QFETCH(QString, after);
        QFETCH(bool, visible);
        QFETCH(int, returns);
        start(1, QStringLiteral("english"));
        QWidget *w = form->field(field);
        // A name with "no enterhide" also contains "enterhide", so it enters this branch and sets
        // the property to false. Names without the word leave the property unset: Enter then hides
        // the panel for a line edit but not for a text edit.
        if (QByteArray(QTest::currentDataTag()).contains("enterhide"))
            w->setProperty("enterhide", !QByteArray(QTest::currentDataTag()).contains("no enterhide"));
        // Both fields get the text, so the row need not say which one it uses. The rows for other
        // fields start empty.
        form->line.setText(before);
        form->text.setPlainText(before);
        QSignalSpy entered(&form->line, &QLineEdit::returnPressed);
        press(w);
        // The fetched list named keys hides the helper of the same name, so the call needs this->.
        this->keys(keys);
        QCOMPARE(form->typed(field), after);
        QCOMPARE(f->panel->isVisible(), visible);
        QCOMPARE(entered.size(), returns);
        // The close key also takes the focus out of the field. After the other rows the focus
        // stays there, even where Enter has hidden the panel.
        if (QByteArray(QTest::currentDataTag()) == "close") {
            QVERIFY(!w->hasFocus());
            QCOMPARE(f->panel->getCurrentWidget(), nullptr);
        } else {
            QCOMPARE(QApplication::focusWidget(), w);
        }
    }

    // The page that the default language opens: its own keys need no candidates.
    void zhuyinPageKeys_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("visible");
        // The type and page are what the panel reports after the taps, including the rows in which
        // it is hidden again.
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("returns");
        const auto k = [](const char *list) { return QString::fromLatin1(list).split(QLatin1Char(' ')); };
        QTest::newRow("&123") << k("btnChar_2") << "ab" << true << "char" << 2 << 0;
        // labType2 is a label, not a button, and leads from the symbols back to the page that was
        // open before, here page 5.
        QTest::newRow("&123 and back") << k("btnChar_2 labType2") << "ab" << true << "zhuyin" << 5 << 0;
        QTest::newRow("english") << k("btnYinType btnq") << "abq" << true << "english" << 1 << 0;
        QTest::newRow("delete") << k("btnDelete_2") << "a" << true << "zhuyin" << 5 << 0;
        QTest::newRow("space") << k("btnSpace_2") << "ab " << true << "zhuyin" << 5 << 0;
        QTest::newRow("enter") << k("btnEnter_2") << "ab" << false << "zhuyin" << 5 << 1;
        // Unlike btnClose on the letter page, this key hides the panel and leaves the focus in the
        // field, which the test checks for all rows.
        QTest::newRow("hide") << k("btnClose_2") << "ab" << false << "zhuyin" << 5 << 0;
    }

    void zhuyinPageKeys()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, after);
        QFETCH(bool, visible);
        QFETCH(QString, type);
        QFETCH(int, page);
        QFETCH(int, returns);
        start(0, QStringLiteral("zhuyin"));
        form->line.setText(QStringLiteral("ab"));
        QSignalSpy entered(&form->line, &QLineEdit::returnPressed);
        press(&form->line);
        QCOMPARE(f->panel->getCurrentPage(), 5);
        // Uses taps() because the rows include a label, while keys() can only click push buttons.
        taps(names);
        QCOMPARE(form->line.text(), after);
        QCOMPARE(f->panel->isVisible(), visible);
        QCOMPARE(f->panel->getInputType(), type);
        QCOMPARE(f->panel->getCurrentPage(), page);
        QCOMPARE(entered.size(), returns);
        QCOMPARE(QApplication::focusWidget(), &form->line);
    }

    void symbolsTypeTheirTextIntoSpinBoxes()
    {
        start(1, QStringLiteral("english"));
        press(QStringLiteral("spin"));
        keys({QStringLiteral("btnChar")});
        // Switching to the symbols page must not type anything, so the box still shows its
        // starting value.
        QCOMPARE(form->spin.text(), QStringLiteral("0"));
        // The first symbol replaces the selected "0", so the text goes from "0" to "4" to "42".
        // The number is accepted as it is typed, so value() follows without Enter.
        form->spin.selectAll();
        QTest::mouseClick(symbolKey(QStringLiteral("4")), Qt::LeftButton);
        QTest::mouseClick(symbolKey(QStringLiteral("2")), Qt::LeftButton);
        QCOMPARE(form->spin.text(), QStringLiteral("42"));
        QCOMPARE(form->spin.value(), 42);
    }

    void chineseKeys_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("after");
        // The spelling is what the panel still shows as being composed, while "after" is what has
        // reached the field. A letter is in one or the other, not in both.
        QTest::addColumn<QString>("spelling");
        QTest::addColumn<bool>("visible");
        const auto k = [](const char *list) { return QString::fromLatin1(list).split(QLatin1Char(' ')); };
        QTest::newRow("letters compose") << "" << k("btnn btni") << "" << "ni" << true;
        QTest::newRow("space commits the spelling") << "" << k("btnn btni btnSpace") << "ni" << "" << true;
        QTest::newRow("delete shortens") << "" << k("btnn btni btnDelete") << "" << "n" << true;
        // The n is composed. The first delete empties the spelling and leaves "xy" alone, the
        // second finds nothing composed and goes to the field, which leaves "x".
        QTest::newRow("delete with nothing composed") << "xy" << k("btnn btnDelete btnDelete") << "x" << "" << true;
        QTest::newRow("upper types directly") << "" << k("btnUpper btnn btni") << "NI" << "" << true;
        // Enter does two things in order: it puts "ni" into the field and then acts as Enter
        // there, which hides the panel for a line edit.
        QTest::newRow("enter commits and sends Enter") << "" << k("btnn btni btnEnter") << "ni" << "" << false;
        QTest::newRow("space alone") << "a" << k("btnSpace") << "a " << "" << true;
    }

    void chineseKeys()
    {
        QFETCH(QString, before);
        QFETCH(QStringList, keys);
        QFETCH(QString, after);
        QFETCH(QString, spelling);
        QFETCH(bool, visible);
        start(3, QStringLiteral("chinese"));
        form->line.setText(before);
        press(QStringLiteral("line"));
        this->keys(keys);
        QCOMPARE(form->line.text(), after);
        QCOMPARE(composition(), spelling);
        QCOMPARE(f->panel->isVisible(), visible);
    }

    void aMaskedFieldTakesLettersDirectly()
    {
        start(3, QStringLiteral("chinese"));
        press(QStringLiteral("password"));
        keys({QStringLiteral("btnn"), QStringLiteral("btni")});
        QCOMPARE(form->password.text(), QStringLiteral("ni"));
        // The letters went into the field, so the panel shows no spelling that would reveal what
        // is typed into a masked field.
        QCOMPARE(composition(), QString());
        // With nothing composed, both keys act on the field: delete turns "ni" into "n" and space
        // makes it "n ".
        keys({QStringLiteral("btnDelete"), QStringLiteral("btnSpace")});
        QCOMPARE(form->password.text(), QStringLiteral("n "));
        // Any other field in the same type composes as before.
        press(QStringLiteral("line"));
        keys({QStringLiteral("btnn")});
        QCOMPARE(composition(), QStringLiteral("n"));
        QCOMPARE(form->line.text(), QString());
    }

    void committing_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("upper");
        QTest::addColumn<QString>("after");
        // Only what follows the last space is typed: "ab cd" gives "cd", and "ab " gives nothing.
        // A value that is just one space is the exception and is typed as it is.
        QTest::newRow("last word") << "ab cd" << false << "cd";
        QTest::newRow("ends with a space") << "ab " << false << "";
        QTest::newRow("a single space") << " " << false << " ";
        QTest::newRow("upper field") << "ab cd" << true << "CD";
    }

    void committing()
    {
        QFETCH(QString, value);
        QFETCH(bool, upper);
        QFETCH(QString, after);
        start(1, QStringLiteral("english"));
        form->line.setProperty("upper", upper);
        press(QStringLiteral("line"));
        // Calls the panel directly, with no key involved, so the rows can use values that a single
        // key does not produce.
        f->panel->insertValue(value);
        QCOMPARE(form->line.text(), after);
    }

    void upperFieldReceivesKeysInUpperCase()
    {
        start(1, QStringLiteral("english"));
        // The property belongs to the field and works without the panel's upper key, which is not
        // pressed here.
        form->line.setProperty("upper", true);
        press(QStringLiteral("line"));
        keys({QStringLiteral("btnq"), QStringLiteral("btnw")});
        QCOMPARE(form->line.text(), QStringLiteral("QW"));
    }

    void symbolGroupsTypeTheirShownText()
    {
        start(1, QStringLiteral("english"));
        press(QStringLiteral("text"));
        keys({QStringLiteral("btnChar")});
        QCOMPARE(form->text.toPlainText(), QString());
        QCOMPARE(f->panel->getCurrentPage(), 2);
        QCOMPARE(f->key("btnChar2")->text(), QStringLiteral("1 / 3"));
        // Collects the text of each key just before it is clicked. The test needs no table of
        // symbols, and the order of the clicks does not matter.
        QString expected;
        // These keys sit in the same container but act on the text or the panel instead of typing
        // what they show.
        const QStringList functionKeys{QStringLiteral("btnChar2"), QStringLiteral("btnDelete2"),
                                       QStringLiteral("btnSpace2"), QStringLiteral("btnEnter2"),
                                       QStringLiteral("btnClose2")};
        for (int group = 0; group < 3; ++group) {
            QCOMPARE(f->panel->getCharType(), quint8(group));
            for (QPushButton *key : f->child("widgetChar")->findChildren<QPushButton *>()) {
                if (functionKeys.contains(key->objectName()))
                    continue;
                // Qt reads a single & in a button's text as the mark of a shortcut, so the key has
                // to carry "&&" to show one. One & is what must arrive in the field.
                expected += key->text() == QLatin1String("&&") ? QStringLiteral("&") : key->text();
                QTest::mouseClick(key, Qt::LeftButton);
            }
            // Moves on to the next group. After the third group it wraps round, so the type is 0
            // again below the loop.
            keys({QStringLiteral("btnChar2")});
        }
        QCOMPARE(f->panel->getCharType(), quint8(0));
        QCOMPARE(form->text.toPlainText(), expected);
        // Makes sure that the ampersand key was really among those clicked, and that its doubled
        // form did not slip into the expected text.
        QVERIFY(expected.contains(QLatin1Char('&')));
        QVERIFY(!expected.contains(QLatin1String("&&")));
        // A key may stand for several characters, and these must arrive together.
        QVERIFY(expected.contains(QLatin1String("^_^")));
    }

    void backFromTheSymbols_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("type");
        QTest::newRow("english") << 1 << "english";
        QTest::newRow("chinese") << 3 << "chinese";
        // The type in use differs from the one that goes with the language. Coming back must
        // restore "english" and not pick "chinese" by the language.
        QTest::newRow("english in language 3") << 3 << "english";
    }

    void backFromTheSymbols()
    {
        QFETCH(int, language);
        QFETCH(QString, type);
        start(language, type);
        press(QStringLiteral("line"));
        keys({QStringLiteral("btnChar")});
        QCOMPARE(f->panel->getInputType(), QStringLiteral("char"));
        QTest::mouseClick(f->label("labType2"), Qt::LeftButton);
        QCOMPARE(f->panel->getInputType(), type);
        QCOMPARE(f->panel->getCurrentPage(), 1);
    }

    void languageToggleInEnglish()
    {
        start(1, QStringLiteral("english"));
        press(QStringLiteral("line"));
        QLabel *toggle = f->label("labType");
        QTest::mouseClick(toggle, Qt::LeftButton);
        // The first click leaves "english" for an empty type on the same page, and the second
        // returns to it. The empty string is an expected state here.
        QCOMPARE(f->panel->getInputType(), QString());
        QCOMPARE(f->panel->getCurrentPage(), 1);
        QTest::mouseClick(toggle, Qt::LeftButton);
        QCOMPARE(f->panel->getInputType(), QStringLiteral("english"));
    }

    void numberPad()
    {
        start(1, QStringLiteral("english"));
        // The type is changed after start-up but before the press, because the panel settles its
        // type and page when it is shown.
        f->panel->setInputType(QStringLiteral("number"));
        press(QStringLiteral("line"));
        QVERIFY(f->panel->isVisible());
        QCOMPARE(f->panel->getCurrentPage(), 4);
        QCOMPARE(f->panel->size(), QSize(295, 250));
        auto *pad = f->panel->findChild<frmInputNumber *>();
        const auto type = [pad](const QString &texts) {
            // Clicks the pad's keys by the character they show. A character without a key is
            // passed over silently, and the comparison of the text afterwards would reveal it.
            for (QChar c : texts)
                for (QPushButton *key : pad->findChildren<QPushButton *>())
                    if (key->text() == QString(c))
                        QTest::mouseClick(key, Qt::LeftButton);
        };
        // The pad does not check that the input is a number: two points and a second minus sign go
        // through as typed.
        type(QStringLiteral("-1.5.-2"));
        QCOMPARE(form->line.text(), QStringLiteral("-1.5.-2"));
        // Delete removes the "2" and space adds a blank, so "-1.5.-2" becomes "-1.5.- ".
        keys({QStringLiteral("widgetNumber/btnDelete"), QStringLiteral("widgetNumber/btnSpace")});
        QCOMPARE(form->line.text(), QStringLiteral("-1.5.- "));
        QSignalSpy entered(&form->line, &QLineEdit::returnPressed);
        keys({QStringLiteral("widgetNumber/btnEnter")});
        QCOMPARE(entered.size(), 1);
        QVERIFY(!f->panel->isVisible());
        // A different field, so the press moves the focus and brings the hidden panel back.
        press(QStringLiteral("line2"));
        QVERIFY(f->panel->isVisible());
        keys({QStringLiteral("widgetNumber/btnClose")});
        QVERIFY(!f->panel->isVisible());
        QVERIFY(!form->line2.hasFocus());
    }

    void numberTypeOnShowing_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("page");
        // In languages 0 and 3 the number type does not survive showing: the panel switches to the
        // language's own type and page. In language 1 it stays on the number pad.
        QTest::newRow("language 0") << 0 << "zhuyin" << 5;
        QTest::newRow("language 3") << 3 << "chinese" << 1;
        QTest::newRow("language 1") << 1 << "number" << 4;
    }

    void numberTypeOnShowing()
    {
        QFETCH(int, language);
        QFETCH(QString, type);
        QFETCH(int, page);
        start(language, QStringLiteral("english"));
        f->panel->setInputType(QStringLiteral("number"));
        press(QStringLiteral("line"));
        QVERIFY(f->panel->isVisible());
        QCOMPARE(f->panel->getInputType(), type);
        QCOMPARE(f->panel->getCurrentPage(), page);
    }

    void drag_data()
    {
        QTest::addColumn<QString>("position");
        QTest::addColumn<bool>("moves");
        QTest::newRow("control") << "control" << true;
        QTest::newRow("center") << "center" << true;
        // Of the three positions tested, this is the one where the panel stays fixed and ignores
        // the drag.
        QTest::newRow("bottom") << "bottom" << false;
    }

    void drag()
    {
        QFETCH(QString, position);
        QFETCH(bool, moves);
        start(1, QStringLiteral("english"));
        f->panel->setPosition(position);
        press(QStringLiteral("line"));
        const QPoint at = f->panel->pos();
        // A press on the background travels up from the top bar to the panel.
        QWidget *background = f->child("widgetTop");
        const QPoint spot(background->width() / 2, 2);
        // Checks that the chosen spot, 2 pixels below the top edge, does not lie on a button. A
        // press there would be a key press and not the start of a drag.
        QVERIFY(!background->childAt(spot) || !background->childAt(spot)->inherits("QPushButton"));
        QTest::mousePress(background, Qt::LeftButton, {}, spot);
        // Built by hand so that it carries the left button as held down, which makes it a drag and
        // not a plain pointer move.
        QMouseEvent move(QEvent::MouseMove, QPointF(spot + QPoint(30, 20)),
                         QPointF(background->mapToGlobal(spot + QPoint(30, 20))), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(background, &move);
        QTest::mouseRelease(background, Qt::LeftButton, {}, spot + QPoint(30, 20));
        // The panel follows the pointer one to one: a move of 30 by 20 pixels shifts it by exactly
        // that much, or not at all.
        QCOMPARE(f->panel->pos(), moves ? at + QPoint(30, 20) : at);
        QVERIFY(f->panel->isVisible());
    }

    void hardwareKeyboard_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("keys"); // typed characters; '\n' Enter, '\b' Backspace, '\x1b' Escape
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("spelling");
        QTest::addColumn<bool>("visible");
        QTest::newRow("letters compose") << "line" << "ni" << "" << "ni" << true;
        QTest::newRow("space commits the spelling") << "line" << "ni " << "ni" << "" << true;
        QTest::newRow("backspace shortens") << "line" << "ni\b" << "" << "n" << true;
        // The space commits "ni" and leaves nothing composed, so the Backspace goes to the field
        // and removes the "i".
        QTest::newRow("backspace with nothing composed") << "line" << "ni \b" << "n" << "" << true;
        // A line edit passes Enter on to its window, where it finds nothing composed and hides the panel.
        QTest::newRow("enter commits and goes on, line edit") << "line" << "ni\n" << "ni" << "" << false;
        // The text edit uses up Enter for its line break, so the key does not travel on to the
        // window and the panel stays.
        QTest::newRow("enter commits and goes on, text edit") << "text" << "ni\n" << "ni\n" << "" << true;
        QTest::newRow("enter with nothing composed hides") << "line" << "ni \n" << "ni" << "" << false;
        // Escape drops the composed "n" without typing it and hides the panel.
        QTest::newRow("escape closes") << "line" << "n\x1b" << "" << "" << false;
        // The panel's own delivery of a letter is no keyboard key: it must not type the letter again.
        QTest::newRow("masked field") << "password" << "ni" << "ni" << "" << true;
    }

    void hardwareKeyboard()
    {
        QFETCH(QString, field);
        QFETCH(QString, keys);
        QFETCH(QString, after);
        QFETCH(QString, spelling);
        QFETCH(bool, visible);
        start(3, QStringLiteral("chinese"));
        // Set explicitly by this test, the only one here that sends real key events to the field.
        f->panel->setUseHardKeyBoard(true);
        QWidget *w = form->field(field);
        press(w);
        // The control characters in the row stand for special keys and are sent by key code. Other
        // characters are sent as themselves.
        for (QChar c : keys) {
            if (c == QLatin1Char('\n'))
                QTest::keyClick(w, Qt::Key_Return);
            else if (c == QLatin1Char('\b'))
                QTest::keyClick(w, Qt::Key_Backspace);
            else if (c == QLatin1Char('\x1b'))
                QTest::keyClick(w, Qt::Key_Escape);
            else if (c == QLatin1Char(' '))
                QTest::keyClick(w, Qt::Key_Space);
            else
                QTest::keyClick(w, c.toLatin1());
        }
        QCOMPARE(form->typed(field), after);
        QCOMPARE(composition(), spelling);
        QCOMPARE(f->panel->isVisible(), visible);
    }

    void onlyControlMode()
    {
        start(1, QStringLiteral("english"), true);
        QSignalSpy values(f->panel, &frmInput2019::receiveValue);
        press(QStringLiteral("line"));
        QVERIFY(!f->panel->isVisible()); // no focus tracking, no application filter
        // Nothing opens the panel in this mode, so the test shows it by hand.
        f->panel->show();
        keys({QStringLiteral("btnq"), QStringLiteral("btnEnter"), QStringLiteral("btnDelete")});
        QCOMPARE(form->line.text(), QString());
        // Three keys but two signals: the letter and Enter are reported as values, delete is not.
        // No text reaches the form, although its field was pressed.
        QCOMPARE(values.size(), 2);
        QCOMPARE(values.at(0).at(0).toString(), QStringLiteral("q"));
        QCOMPARE(values.at(1).at(0).toString(), QStringLiteral("\n"));
        // The toggle still works through the panel's own filters.
        QTest::mouseClick(f->label("labType"), Qt::LeftButton);
        QCOMPARE(f->panel->getInputType(), QString());
        keys({QStringLiteral("btnClose")});
        QVERIFY(!f->panel->isVisible());
    }

    void enterThatDeletesItsDialog()
    {
        start(1, QStringLiteral("english"));
        // The guarded pointer turns null when the dialog is deleted, which is how the test later
        // sees that it is gone.
        QPointer<QDialog> dialog = new QDialog(&form->window);
        auto *edit = new QLineEdit(dialog);
        dialog->setGeometry(100, 100, 300, 100);
        dialog->show();
        QApplication::setActiveWindow(dialog);
        // The field's own handling of Enter ends the dialog there and then.
        struct Closer : QObject
        {
            QPointer<QDialog> dialog;
            int enters = 0;
            bool eventFilter(QObject *, QEvent *event) override
            {
                // Deleting the dialog also deletes the line edit that is receiving this event. The
                // filter must return true afterwards, so that Qt does not pass the event on to a
                // dead object.
                if (event->type() == QEvent::KeyPress &&
                    static_cast<QKeyEvent *>(event)->key() == Qt::Key_Enter) {
                    ++enters;
                    delete dialog;
                    return true;
                }
                return false;
            }
        } closer;
        closer.dialog = dialog;
        edit->installEventFilter(&closer);
        press(edit);
        QVERIFY(f->panel->isVisible());
        // The panel is in the middle of delivering Enter when its target dies, so it must not
        // touch the field after that delivery returns.
        keys({QStringLiteral("btnq"), QStringLiteral("btnEnter")});
        // One Enter only: after the deletion the key must not be sent a second time.
        QCOMPARE(closer.enters, 1);
        QVERIFY(dialog.isNull());
        // The focus may have gone back to the form; the panel never holds on to the dead field.
        QWidget *now = f->panel->getCurrentWidget();
        QVERIFY(!now || now->window() == &form->window);
        QVERIFY(!f->panel->isVisible());
        // Keys afterwards have nowhere to go and do nothing.
        f->panel->show();
        // Has no check of the result. The test passes if the keys are found and clicking them
        // without a field does no harm.
        keys({QStringLiteral("btnq"), QStringLiteral("btnDelete"), QStringLiteral("btnEnter")});
    }

    void fieldGoingAwayTakesThePanel_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("panelActive"); // a platform that activated the panel when it was shown
        // The seven ways of losing the field are each run with and without the panel as the active
        // window, which makes 14 rows.
        for (bool active : {false, true}) {
            const char *suffix = active ? ", panel active" : "";
            for (const char *how : {"field hidden", "dialog hidden", "dialog closed", "dialog window closed",
                                    "field destroyed", "dialog destroyed", "dialog destroyed later"})
                QTest::newRow(qPrintable(QLatin1String(how) + QLatin1String(suffix))) << how << active;
        }
    }

    // However the field goes out of sight with the focus still in it, the panel goes with it and forgets it.
    void fieldGoingAwayTakesThePanel()
    {
        QFETCH(QString, how);
        QFETCH(bool, panelActive);
        start(1, QStringLiteral("english"));
        // Only this row uses a real dialog window. In the others the "dialog" is a plain child
        // widget inside the form, so hiding it does not change the active window.
        const bool ownWindow = how == QLatin1String("dialog window closed");
        QPointer<QWidget> dialog = ownWindow ? new QDialog(&form->window) : new QWidget(&form->window);
        dialog->setGeometry(0, 0, 1024, 480);
        QPointer<QLineEdit> edit = new QLineEdit(dialog);
        edit->setGeometry(10, 10, 200, 30);
        dialog->show();
        if (ownWindow)
            QApplication::setActiveWindow(dialog);
        press(edit);
        QVERIFY(f->panel->isVisible());
        QCOMPARE(QApplication::focusWidget(), edit.data());
        // With the panel active, the application's focus is no longer in the field. The panel
        // still has to notice that the field goes away.
        if (panelActive)
            QApplication::setActiveWindow(f->panel);

        if (how == QLatin1String("field hidden"))
            edit->hide();
        else if (how == QLatin1String("dialog hidden"))
            dialog->hide();
        else if (how.startsWith(QLatin1String("dialog")) && how.endsWith(QLatin1String("closed")))
            dialog->close();
        else if (how == QLatin1String("field destroyed"))
            delete edit;
        else if (how == QLatin1String("dialog destroyed"))
            delete dialog;
        else {
            // deleteLater() only posts the deletion. The next line carries it out at once, as no
            // event loop runs here.
            dialog->deleteLater();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        QVERIFY(!f->panel->isVisible());
        // If the field was destroyed, both sides may be null and compare as equal, so a dead field
        // is accepted separately.
        QVERIFY(f->panel->getCurrentWidget() != edit || edit.isNull());
        // The focus may have moved on to another field of the form. The panel may remember that
        // one, provided it is visible.
        QVERIFY(!f->panel->getCurrentWidget() || f->panel->getCurrentWidget()->isVisible());
        // Catches a delayed reaction that would bring the panel back after it has been hidden.
        f->clock->advance(1);
        QVERIFY(!f->panel->isVisible());
        // Deletes the dialog in the rows that only hid or closed it. Where it is already gone the
        // guarded pointer is null and this does nothing.
        delete dialog;
    }

    void aPressOnAWindowObjectChangesNothing()
    {
        start(1, QStringLiteral("english"));
        // An application-wide filter also sees events for objects that are not widgets. A QWindow
        // is such an object, so the panel must not treat the receiver of a press as a widget
        // without checking.
        QWindow window;
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&window, &press);
        QVERIFY(!f->panel->isVisible());
        QCOMPARE(f->panel->getCurrentWidget(), nullptr);
        QCOMPARE(f->panel->getInputType(), QStringLiteral("english"));
    }
};

// The moc output is included after this line because the class with Q_OBJECT is defined in a
// source file and not in a header.
VETPCR_TEST_MAIN(tst_frmInput2019Typing)
#include "tst_frminput2019typing.moc"
