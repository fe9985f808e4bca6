/*
 * Lists the cryptographic algorithms a provider offers and shows a text report for the selected
 * ones. Each selection change records the chosen algorithms and restarts a timer; when the timer
 * fires, the report is rebuilt from the recorded set. The list is filled once, on the first show,
 * so the provider must be set before then. The report draws key, IV and block sizes, cipher mode
 * and the password hash from the crypto library's algorithm info.
 */
#include "dialogs/AlgInfoDialog.h"

#include "ui_AlgInfoDialog.h"

#include "crypto/AlgInfo.h"
#include "crypto/Names.h"
#include "thisapp/CryptoAlgProvider.h"
#include "thisapp/CryptoAlgVariant.h"

#include <QShowEvent>
#include <QTextStream>
#include <QTimer>

namespace {

// Report lines end with CR LF, and the slash line heads each algorithm's block.
constexpr char kLineEnd[] = "\r\n";
constexpr char kSeparator[] = "///////////////////////////////////////////////////";

// Length in bytes of the hashes a password key can come from; the others never reach the report.
int passwordHashLength(nimbral::crypto::EHash hash)
{
    using nimbral::crypto::EHash;
    // A hash not listed gives 0, which no valid key size is below, so no truncation line follows
    // it.
    switch (hash) {
    case EHash::Sha1:
        return 20;
    case EHash::Sha3_224_Old:
        return 28;
    case EHash::Sha3_256_Old:
        return 32;
    case EHash::Sha3_384_Old:
        return 48;
    case EHash::Sha3_512_Old:
        return 64;
    default:
        return 0;
    }
}

QString utf8(std::string const& text)
{
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

} // namespace

CAlgInfoDialog::CAlgInfoDialog(QWidget* parent)
    : QDialog(parent)
    , m_ui(new Ui_CAlgInfoDialog)
{
    m_ui->setupUi(this);
    thisapp::setPlainDialogFrame(this, {m_ui->buttonOk});
    // The timer is parented to the dialog, which deletes it. It is not single-shot, so the slot
    // that handles it stops it.
    m_timer = new QTimer(this);
    // Several algorithms can be selected, and each gets its own block in the report.
    m_ui->listWidgetAlgs->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_ui->textEditDetails->setReadOnly(true);

    connect(m_ui->buttonOk, &QPushButton::clicked, this, &CAlgInfoDialog::onUiOk);
    connect(m_timer, &QTimer::timeout, this, &CAlgInfoDialog::onUiPrintAlgInfo);
    connect(m_ui->listWidgetAlgs, &QListWidget::itemSelectionChanged, this, &CAlgInfoDialog::onUiItemSelectionChanged);
}

CAlgInfoDialog::~CAlgInfoDialog()
{
    delete m_ui;
}

void CAlgInfoDialog::setCryptoAlgProvider(thisapp::ICryptoAlgProvider* provider)
{
    // The dialog keeps the pointer and never deletes it.
    m_provider = provider;
}

// The base handler is not called: the window manager places the dialog.
void CAlgInfoDialog::showEvent(QShowEvent* /*event*/)
{
    if (m_firstShow.take())
        fillList();
}

// Every entry is listed and selectable here, also one the provider marks disabled: the dialog only informs.
void CAlgInfoDialog::fillList()
{
    QListWidget* list = m_ui->listWidgetAlgs;
    list->clear();
    if (m_provider == nullptr || m_provider->cryptoAlgCount() <= 0)
        return;
    for (int i = 0; i < m_provider->cryptoAlgCount(); ++i) {
        SAlg alg;
        bool enabled = false;
        // An entry the provider cannot return is skipped. Only index 0 is preselected, so nothing
        // is selected when that entry fails.
        if (!m_provider->cryptoAlgAt(alg, enabled, i))
            continue;
        auto* item = new QListWidgetItem();
        item->setData(Qt::DisplayRole, utf8(m_provider->cryptoAlgName(alg)));
        // The algorithm travels in the item's user data and is read back by itemAlg.
        item->setData(Qt::UserRole, thisapp::alg2variant(alg));
        list->addItem(item);
        if (i == 0)
            item->setSelected(true);
    }
}

CAlgInfoDialog::SAlg CAlgInfoDialog::itemAlg(QListWidgetItem const* item) const
{
    if (item == nullptr)
        return {};
    QVariant const data = item->data(Qt::UserRole);
    // An item without data gives a default algorithm.
    if (data.isNull() || !data.isValid())
        return {};
    return thisapp::variant2alg(data);
}

void CAlgInfoDialog::onUiOk()
{
    accept();
}

void CAlgInfoDialog::onUiItemSelectionChanged()
{
    m_selectedAlgs.clear();
    for (QListWidgetItem const* item : m_ui->listWidgetAlgs->selectedItems())
        m_selectedAlgs.insert(itemAlg(item));
    // Restarting the timer on each change means the report is built once, after the selection has
    // stayed unchanged for kReportDelayMs.
    m_timer->start(kReportDelayMs);
}

void CAlgInfoDialog::onUiPrintAlgInfo()
{
    m_timer->stop();
    printAlgInfo(m_selectedAlgs);
}

void CAlgInfoDialog::printAlgInfo(AlgSet const& algs)
{
    m_ui->textEditDetails->setText(algInfoText(algs));
}

QString CAlgInfoDialog::algInfoText(AlgSet const& algs)
{
    // An empty selection clears the details.
    if (algs.empty())
        return QString();
    nimbral::cryptopp::AlgInfo const algInfo;
    QString report;
    QTextStream out(&report);
    for (SAlg const& alg : algs) {
        auto const info = algInfo.getAlgInfo(alg.alg);
        auto const hash = algInfo.getPasswordHash(alg.alg);
        out << kSeparator << kLineEnd;
        out << tr("Algorithm name:") << " " << utf8(nimbral::crypto::symAlgName(alg.alg)) << kLineEnd;
        // An algorithm with no key or IV size gets one line instead of its parameters. A zero
        // block size, no cipher mode or no endianness is left out.
        if (info.keySize < 1 || info.ivSize < 1) {
            out << tr("The parameters are not defined") << kLineEnd;
        } else {
            out << tr("Key size:") << " " << info.keySize << kLineEnd;
            out << tr("IV size:") << " " << info.ivSize << kLineEnd;
            if (info.blockSize != 0)
                out << tr("Mandatory block size:") << " " << static_cast<qulonglong>(info.blockSize) << kLineEnd;
            if (info.cipherMode != nimbral::crypto::ECipherMode::None)
                out << tr("Cipher mode:") << " " << utf8(nimbral::crypto::cipherModeName(info.cipherMode)) << kLineEnd;
            if (info.isStream)
                out << tr("Stream cipher") << kLineEnd;
            if (info.endianness != nimbral::crypto::EEndianness::NotApplicable)
                out << tr("Endianness:") << " " << utf8(nimbral::crypto::endiannessName(info.endianness)) << kLineEnd;
        }
        out << tr("Hash function to calculate a key via password:") << " "
            << (hash == nimbral::crypto::EHash::None ? tr("Unknown") : utf8(nimbral::crypto::hashName(hash)))
            << kLineEnd;
        // Example: Sha1 gives 20 bytes; with a 16-byte key the report says the hash is cut from 20
        // to 16, and with a 32-byte key it says nothing. The blank line ending the block appears
        // only when the hash is known.
        if (hash != nimbral::crypto::EHash::None) {
            int const hashLength = passwordHashLength(hash);
            if (info.keySize < hashLength)
                out << tr("The length of the hash is not equal to the length of key. Therefore, the hash will be "
                          "truncated from %1 to %2 bytes.")
                           .arg(hashLength)
                           .arg(info.keySize)
                    << kLineEnd;
            out << kLineEnd;
        }
    }
    // Pushes whatever the stream still buffers into report before it is returned.
    out.flush();
    return report;
}
