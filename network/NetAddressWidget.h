#pragma once

#include <QString>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QLineEdit;

// The editor of one IPv4 address: four fields that each take only the numbers of one octet, with dots between
// them. Used by the communication settings screen, its netmask dialog and the dealer screen.
class NetAddressWidget : public QWidget
{
    Q_OBJECT
public:
    explicit NetAddressWidget(QWidget *parent = nullptr);
    ~NetAddressWidget() override;

    // Resizes the editor and its row of fields.
    void setSize(int width, int height);
    // The four fields joined by dots; empty when any field is empty. The texts are taken as they stand.
    QString getNetAddress() const;
    // Four dot-separated pieces go into the fields unchecked; any other text shows 0.0.0.0.
    void setNetAddress(const QString &address);
    // The darker fields of the netmask dialog.
    void set_style_sheet();

    // Four numbers from 0 to 255 of one to three digits each, joined by single dots, nothing else.
    static bool isCompleteAddress(const QString &text);

private Q_SLOTS:
    void on_netLineEdit_1_editingFinished();
    void on_netLineEdit_2_editingFinished();
    void on_netLineEdit_3_editingFinished();
    void on_netLineEdit_4_editingFinished();
    void on_netLineEdit_1_textEdited(const QString &text);
    void on_netLineEdit_2_textEdited(const QString &text);
    void on_netLineEdit_3_textEdited(const QString &text);

private:
    void fillEmpty(int index);
    void moveOnWhenFull(int index, const QString &text);

    QWidget *m_row;
    QHBoxLayout *m_layout;
    QLineEdit *m_fields[4];
    QLabel *m_dots[3];
};
