#pragma once

#include "crypto/Alg.h"
#include "dialogs/DialogFrame.h"

#include <QColor>
#include <QDialog>
#include <QPalette>
#include <QString>

#include <vector>

class Ui_CSetKeyAndIvDialog;
class QPlainTextEdit;
class QShowEvent;

// Asks for the raw key and IV of one job as hexadecimal text. Both fields are checked on every change, coloured
// green or red, and OK closes only when both hold exactly the algorithm's number of bytes.
class CSetKeyAndIvDialog : public QDialog
{
    Q_OBJECT

public:
    using SAlg = nimbral::crypto::internal::SAlg<nimbral::crypto::ESymAlg>;

    explicit CSetKeyAndIvDialog(QWidget* parent = nullptr);
    ~CSetKeyAndIvDialog() override;

    // Call one of the two once, before setCryptoKey/setCryptoIv and before the dialog is shown.
    void setDialogEncryptOptions(SAlg alg, int keySize, int ivSize, bool useSalt, bool rewrite);
    void setDialogDecryptOptions(SAlg alg, int keySize, int ivSize, bool rewrite);
    // Taken only when the length is exactly the key (IV) size; any other length is ignored.
    void setCryptoKey(std::vector<unsigned char> const& key);
    void setCryptoIv(std::vector<unsigned char> const& iv);
    // Whether something is at the job's output path: OK then needs the rewrite tick, and says so while it is off.
    void setOutputExists(bool exists);

    std::vector<unsigned char> cryptoKey() const;
    std::vector<unsigned char> cryptoIv() const;
    bool cryptoUseSalt() const;
    bool cryptoRewriteOutputFile() const;
    bool isSwitchedToNormalMode() const;

    // Checks both fields and colours them; the message line lists what is wrong with them and, after that, an
    // output in the way while the rewrite tick is off. True when both fields are valid.
    bool checkEnteredData();
    void setBackgroundColor(QPlainTextEdit* field, QColor const& color);

    void clearMessage();
    void printInfoMessage(QString const& text);
    void printErrorMessage(QString const& text);
    void printSuccessMessage(QString const& text);

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void onUiOk();
    void onUiCancel();
    void onUiSwitchToNormalMode(QString const& strLink);
    void onUiIvChanged();
    void onUiKeyChanged();
    void onUiRewriteToggled(bool checked);

private:
    // The controls from the options the caller set; at the first show only.
    void fillControls();
    void setOptions(SAlg alg, int keySize, int ivSize, bool rewrite);
    void storeCheckBoxes();
    // Copies the field's bytes into target when they are well-formed and exactly size bytes long.
    static void storeFieldBytes(QPlainTextEdit const* field, int size, std::vector<unsigned char>& target);
    // Checks one field, colours it and appends its complaint to message; true when it is valid.
    bool checkField(QPlainTextEdit* field, int size, bool isIv, QString& message);
    // An output in the way while the rewrite tick is off, in the main window's words for it; empty otherwise.
    QString refusal() const;

    Ui_CSetKeyAndIvDialog* m_ui;
    QPalette m_msgPalette;
    thisapp::CFirstShowFlag m_firstShow;
    SAlg m_alg;
    bool m_encryptMode = true;
    int m_keySize = 0;
    int m_ivSize = 0;
    std::vector<unsigned char> m_key;
    std::vector<unsigned char> m_iv;
    bool m_useSalt = false;
    bool m_rewrite = false;
    bool m_switchedToNormal = false;
    bool m_outputExists = false;
};
