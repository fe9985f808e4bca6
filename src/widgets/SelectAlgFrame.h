#pragma once

#include "thisapp/CryptoAlgProvider.h"

#include <QFrame>

#include <memory>

class QListWidget;

namespace Ui {
class CSelectAlgFrame;
}

// The labelled algorithm combo of the main window's tool bar. A private list widget is the combo's model and
// pop-up view, so the list helpers fill it and disabled entries show greyed out and cannot be picked.
class CSelectAlgFrame : public QFrame
{
    Q_OBJECT

public:
    explicit CSelectAlgFrame(QWidget* parent = nullptr);
    ~CSelectAlgFrame() override;

    // The provider is not owned; setting it does not fill the combo.
    void setCryptoAlgProvider(thisapp::ICryptoAlgProvider* provider);
    void resetCryptoAlgs();
    void setSelectedCryptoAlg(thisapp::SAlg alg);
    thisapp::SAlg selectedCryptoAlg() const;
    void retranslateUi();

private:
    std::unique_ptr<Ui::CSelectAlgFrame> m_ui;
    thisapp::ICryptoAlgProvider* m_provider = nullptr;
    QListWidget* m_listWidget = nullptr;
};
