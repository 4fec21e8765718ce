#pragma once

#include "ui/IFunWidget.h"

class MyComboBox;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QToolButton;

// The instrument identity screen (screen 22), reached from the maintenance menu: the serial number by which the
// server knows the instrument, the hardware versions of the block sensor, the fan and the lid sensor, the species
// pages of the sample editor, and two destructive actions (the instrument's data, its samples on the server). It
// is destroyed whenever it is left, so every visit reads the settings afresh.
class ISNSetWidget : public IFunWidget
{
    Q_OBJECT
public:
    static ISNSetWidget *GetInstance();
    ~ISNSetWidget() override;

public Q_SLOTS:
    void initWidget() override;
    void updateWidget(QVariant value) override;
    // Asks whether a changed serial number is to be kept; the screen is always left.
    bool isQuit(bool byBack) override;
    // Keeps at least one species page, then destroys the screen.
    void quit() override;
    QString getNameStr() override;
    void httpRequestEvent(int event, QVariant value) override;

private Q_SLOTS:
    void on_en_isnLineEdit_textEdited(QString text);
    void on_updateBtn_clicked();
    void on_btnSensorVer_clicked();
    void on_btnFunVer_clicked();
    void on_btnLidSensorVer_clicked();
    void on_petCheckBox_clicked(bool checked);
    void on_bigAnimalsCheckBox_clicked(bool checked);
    void on_otherCheckBox_clicked(bool checked);
    void on_clearServerDataBtn_clicked();

private:
    ISNSetWidget();
    void retranslateUi();
    // One version group: its box, label, list and "设置" button.
    struct VersionGroup
    {
        QGroupBox *box;
        QLabel *label;
        MyComboBox *list;
        QToolButton *button;
    };
    VersionGroup addVersionGroup(const char *box, const char *label, const char *list, const char *button,
                                 const QRect &place);
    // Empties the list, fills it with "版本1".."版本<count>" (data 0 to count - 1) and selects the stored version.
    static void fillVersions(MyComboBox *list, int count, int stored);

    QLabel *isncLabel;
    QLineEdit *en_isnLineEdit;
    QToolButton *updateBtn;
    QToolButton *clearServerDataBtn;
    QGroupBox *titleGroupBox;
    QGroupBox *titleGroupBox_2;
    QGroupBox *titleGroupBox_3;
    QGroupBox *titleGroupBox_4;
    QLabel *sensorVerLabel;
    QLabel *sensorVerLabel_2;
    QLabel *sensorVerLabel_3;
    MyComboBox *sensorVerComboBox;
    MyComboBox *funVerComboBox;
    MyComboBox *LidVerComboBox;
    QToolButton *btnSensorVer;
    QToolButton *btnFunVer;
    QToolButton *btnLidSensorVer;
    QCheckBox *petCheckBox;
    QCheckBox *otherCheckBox;
    QCheckBox *bigAnimalsCheckBox;

    // The serial number as stored when the screen was last shown; leaving compares the field against it.
    QString m_shownIsn;
    bool m_trimming = false;

    static ISNSetWidget *m_pInstance;
};
