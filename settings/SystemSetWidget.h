#pragma once

#include "ui/IFunWidget.h"

class MyComboBox;
class QTranslator;
class Ui_SystemSetWidget;

// The system settings (screen 9): key-click sound, language, screen brightness and instrument name. The brightness
// acts and is stored while the bar moves; the other three are applied when the screen is left, after one question
// that covers them all. A new language takes effect at once by reloading the application's translator. A change the
// settings file did not take is said ("保存失敗！") and not taken up: the bar goes back to the stored brightness,
// and a refused language is not switched to. The screen
// is made anew for every visit, so it always starts from the stored values.
class SystemSetWidget : public IFunWidget
{
    Q_OBJECT
public:
    static SystemSetWidget *GetInstance();
    ~SystemSetWidget() override;

    // The application's translator, which a language change reloads. It belongs to start-up, which hands it over
    // when the screens are registered; without one a language change is stored but the texts stay as they are.
    static void setTranslator(QTranslator *translator);
    // The translation file of a language number under the app dir; a number outside 0..5 takes the file of 0.
    static QString translationFile(int language);

    void initLanguageType();

public Q_SLOTS:
    void initWidget() override;
    void updateWidget(QVariant value) override;
    void quit() override;
    QString getNameStr() override;

    void on_ScreenBar_valueChanged(int level);

private:
    SystemSetWidget();
    void applyChanges(int sound, int language, const QString &name);
    static void reloadTranslator(int language);

    Ui_SystemSetWidget *ui;
    MyComboBox *m_lanComboBox;
    int m_sound = 1;
    int m_language = 0;
    QString m_name;
    // While the showing puts the stored brightness on the bar.
    bool m_showingStored = false;

    static SystemSetWidget *m_pInstance;
    static QTranslator *m_translator;
};
