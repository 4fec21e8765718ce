// The form helpers' word on a refused save made by a control while it is pressed: every kind of control that
// repeats while held, pressed through its window as the touch panel delivers it.
#include "RefusedSettingsFile.h"
#include "ScriptedAnswers.h"
#include "SliderOption.h"
#include "TestEnv.h"

#include "core/SystemConfig.h"
#include "ui/ServiceForm.h"

#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStyleOptionSpinBox>
#include <QToolButton>
#include <QtTest>
#include <memory>

namespace {

// Long enough for the first repeat of every kind (half a second at most after the press) and several after it.
constexpr int RepeatsMs = 1200;

} // namespace

class TestServiceForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void refusedSaveEndsThePress_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("refused");
        for (const char *kind : {"scroll bar arrow", "slider groove", "spin box arrow", "repeating button"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, stored").arg(QLatin1String(kind)))) << kind << false;
            QTest::newRow(qPrintable(QStringLiteral("%1, refused").arg(QLatin1String(kind)))) << kind << true;
        }
    }
    // A control held down saves at every step of its repeat. A save the file refused ends the press with one
    // notice, while the finger is still down; its lifting, which the open notice takes for itself, never reaches the
    // control, and still no step follows, none once the file takes writes again, and a button is not clicked by
    // the end of its press. With the file taking every save, the same hold steps again and again.
    void refusedSaveEndsThePress()
    {
        QFETCH(QString, kind);
        QFETCH(bool, refused);
        TestEnv env;
        QWidget form;
        form.resize(400, 300);
        QWidget *control = nullptr;
        QRect area;
        int steps = 0;
        const auto save = [&control, &steps] {
            ++steps;
            SystemConfig::GetInstance()->set_instrument_name(QStringLiteral("Step-%1").arg(steps));
            ServiceForm::settingSavedFrom(control);
        };
        if (kind == QLatin1String("scroll bar arrow")) {
            auto *bar = new QScrollBar(Qt::Vertical, &form);
            bar->setGeometry(20, 20, 40, 200);
            bar->setRange(0, 100);
            connect(bar, &QScrollBar::valueChanged, this, save);
            const QStyleOptionSlider option = sliderOption(bar);
            area = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarAddLine, bar);
            control = bar;
        } else if (kind == QLatin1String("slider groove")) {
            auto *slider = new QSlider(Qt::Horizontal, &form);
            slider->setGeometry(20, 20, 300, 40);
            slider->setRange(0, 100);
            connect(slider, &QSlider::valueChanged, this, save);
            const QStyleOptionSlider option = sliderOption(slider);
            const QRect handle =
                slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
            // The groove near its far end, well beyond the handle.
            area = QRect(slider->width() - 20, handle.top(), 10, handle.height());
            control = slider;
        } else if (kind == QLatin1String("spin box arrow")) {
            auto *box = new QSpinBox(&form);
            box->setGeometry(20, 20, 120, 40);
            box->setRange(0, 100);
            connect(box, &QSpinBox::valueChanged, this, save);
            QStyleOptionSpinBox option;
            option.initFrom(box);
            option.subControls = QStyle::SC_All;
            option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
            option.frame = box->hasFrame();
            option.buttonSymbols = box->buttonSymbols();
            area = box->style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, box);
            control = box;
        } else {
            auto *button = new QToolButton(&form);
            button->setGeometry(20, 20, 100, 50);
            button->setAutoRepeat(true);
            connect(button, &QToolButton::clicked, this, save);
            area = button->rect();
            control = button;
        }
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QWindow *window = form.windowHandle();
        QVERIFY(!area.isEmpty());
        const QPoint spot = control->mapTo(&form, area.center());
        QCOMPARE(form.childAt(spot), control);

        ScriptedAnswers answers;
        answers.answer();
        answers.onBox = [&](QDialog *) {
            if (answers.shown.size() > 1)
                return;
            QTest::qWait(RepeatsMs);
            QTest::mouseRelease(window, Qt::LeftButton, {}, spot);
        };
        auto refusing = refused ? std::make_unique<RefusedSettingsFile>() : nullptr;
        QTest::mousePress(window, Qt::LeftButton, {}, spot);
        if (refused) {
            QTRY_COMPARE(answers.shown, QStringList{QStringLiteral("保存失敗！")});
            refusing.reset();
            QTest::qWait(RepeatsMs);
            QCOMPARE(steps, 1);
            QCOMPARE(answers.shown.size(), 1);
            QVERIFY(SystemConfig::GetInstance()->get_instrument_name() != QStringLiteral("Step-1"));
        } else {
            QTRY_VERIFY(steps >= 4);
            QTest::mouseRelease(window, Qt::LeftButton, {}, spot);
            const int released = steps;
            QTest::qWait(RepeatsMs / 2);
            QCOMPARE(steps, released);
            QVERIFY(answers.shown.isEmpty());
            QCOMPARE(SystemConfig::GetInstance()->get_instrument_name(), QStringLiteral("Step-%1").arg(steps));
        }
        if (auto *button = qobject_cast<QAbstractButton *>(control))
            QVERIFY(!button->isDown());
        if (auto *slider = qobject_cast<QAbstractSlider *>(control))
            QVERIFY(!slider->isSliderDown());
    }
};

VETPCR_TEST_MAIN(TestServiceForm)
#include "tst_serviceform.moc"
