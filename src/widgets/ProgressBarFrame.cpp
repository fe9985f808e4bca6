/*
 * Routes every message through printMessage into showLineMessage with the one m_palette, which
 * takes the chosen colour on each call. setProgress shows the bar on first use, prints its text as
 * information and scales the percent onto the bar's range.
 */
#include "widgets/ProgressBarFrame.h"

#include "ui_ProgressBarFrame.h"

#include "tables/Colors.h"
#include "widgets/MessageLine.h"

namespace {

// One step of the bar is a tenth of a percent.
constexpr int kProgressMaximum = 1000;

} // namespace

CProgressBarFrame::CProgressBarFrame(QWidget* parent)
    : QFrame(parent)
    , m_ui(std::make_unique<Ui::CProgressBarFrame>())
{
    // The text colour is set before setUpMessageLine gets the palette, so the line starts in the
    // information colour.
    m_palette.setBrush(QPalette::Text, QBrush(thisapp::colorInfoText, Qt::SolidPattern));
    m_ui->setupUi(this);
    thisapp::setUpMessageLine(m_ui->labelMessage, m_palette);
    m_ui->progressBar->setRange(0, kProgressMaximum);
}

CProgressBarFrame::~CProgressBarFrame() = default;

void CProgressBarFrame::printInformationMessage(QString const& text)
{
    printMessage(thisapp::colorInfoText, text);
}

void CProgressBarFrame::printSuccessMessage(QString const& text)
{
    printMessage(thisapp::colorSuccessText, text);
}

void CProgressBarFrame::printErrorMessage(QString const& text)
{
    printMessage(thisapp::colorErrorText, text);
}

void CProgressBarFrame::setProgress(float percent, QString const& text)
{
    if (!isProgressBarVisible())
        showProgressBar(true);
    printInformationMessage(text);
    QProgressBar* bar = m_ui->progressBar;
    // Written so that NaN fails both comparisons.
    if (percent >= 0.0f && percent <= 100.0f && bar->maximum() > bar->minimum()) {
        const float span = static_cast<float>(bar->maximum() - bar->minimum());
        // For example, 37.5 percent gives 0 + 1000 × 37.5 / 100 = 375; the cast truncates toward
        // zero.
        bar->setValue(static_cast<int>(static_cast<float>(bar->minimum()) + span * percent / 100.0f));
    }
}

void CProgressBarFrame::showProgressBar(bool visible)
{
    m_ui->progressBar->setVisible(visible);
}

bool CProgressBarFrame::isProgressBarVisible() const
{
    // isHidden reflects only an explicit hide of the bar itself, so this stays true while the
    // frame holding it is hidden.
    return !m_ui->progressBar->isHidden();
}

void CProgressBarFrame::printMessage(QColor const& color, QString const& text)
{
    thisapp::showLineMessage(m_ui->labelMessage, m_palette, color, text);
}
