#pragma once

#include "TestEnv.h"

#include "inputpanel/frmInput2019.h"

#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <memory>

// A fresh panel on the stepped clock for each test case, and the look-ups by name the tests share. Names that
// occur twice (the number pad has its own "btnDelete" ... "btnClose") are looked up under their container.
struct PanelFixture
{
    PanelFixture()
    {
        env = std::make_unique<TestEnv>();
        clock = &env->steppedClock();
        frmInput2019::resetInstanceForTests();
        panel = frmInput2019::Instance();
    }

    ~PanelFixture()
    {
        frmInput2019::resetInstanceForTests();
        env.reset();
    }

    template <class T = QWidget> T *child(const char *name, const char *container = nullptr) const
    {
        QWidget *under = container ? panel->findChild<QWidget *>(QLatin1String(container)) : panel;
        return under ? under->findChild<T *>(QLatin1String(name)) : nullptr;
    }
    QPushButton *key(const char *name, const char *container = nullptr) const
    {
        return child<QPushButton>(name, container);
    }
    QLabel *label(const char *name) const { return child<QLabel>(name); }

    // What start-up does to the panel once the database is open.
    void configureAsStartup(const QString &inputType) const
    {
        panel->hide();
        panel->setFontInfo(QStringLiteral("MicroSoft Yahei"), 25, 22);
        panel->setFixedSize2(650, 300);
        panel->setIconSize(25, 25);
        panel->setTopHeight(60);
        panel->setStyleName(QStringLiteral("brown"));
        panel->setPosition(QStringLiteral("control"));
        panel->setInputType(inputType);
    }

    std::unique_ptr<TestEnv> env;
    SteppedClock *clock = nullptr;
    frmInput2019 *panel = nullptr;
};
