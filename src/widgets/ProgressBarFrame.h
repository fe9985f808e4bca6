#pragma once

#include <QFrame>
#include <QPalette>

#include <memory>

namespace Ui {
class CProgressBarFrame;
}

// The status-bar strip of the main window: one message line in the message's colour and, while a job runs, a thin
// progress bar with a resolution of a tenth of a percent.
class CProgressBarFrame : public QFrame
{
    Q_OBJECT

public:
    explicit CProgressBarFrame(QWidget* parent = nullptr);
    ~CProgressBarFrame() override;

    void printInformationMessage(QString const& text);
    void printSuccessMessage(QString const& text);
    void printErrorMessage(QString const& text);

    // Shows the bar and the text (as information); a percent outside 0..100 leaves the bar's value alone.
    void setProgress(float percent, QString const& text);
    void showProgressBar(bool visible);
    bool isProgressBarVisible() const;

private:
    void printMessage(QColor const& color, QString const& text);

    std::unique_ptr<Ui::CProgressBarFrame> m_ui;
    QPalette m_palette;
};
