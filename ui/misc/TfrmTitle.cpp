/*
 * Builds the splash dialog and scrolls a welcome message across its row of character cells. The
 * constructor styles the form, loads the message and wires a timer that showEvent starts, so
 * nothing moves until the window is shown. Each tick writes a window of the message into the cells
 * and advances m_marqueePos, which wraps before the window would pass the end. The button stops
 * the timer and accepts the dialog.
 */
#include "ui/misc/TfrmTitle.h"

#include "ui_TfrmTitle.h"

#include "model/ProgramIdentity.h"
#include "ui/widgets/Accessibility.h"
#include "ui/widgets/TDisplay.h"

#include <QFontMetrics>
#include <QScreen>

namespace {

// Must match the form's cells, which are looked up by name from Display1 to Display15; the wrap in
// ScrollMarquee depends on it too.
constexpr int CellCount = 15;

QFont impact(int pixelSize)
{
    // Impact where the system has it, a heavy sans serif otherwise.
    QFont font(QStringList{QStringLiteral("Impact"), QStringLiteral("DejaVu Sans")});
    // Sized in pixels, not points, because the window itself has a fixed pixel size.
    font.setPixelSize(pixelSize);
    font.setBold(true);
    return font;
}

// An invalid background, the default, leaves the label transparent. A QLabel paints its Window
// colour only with autoFillBackground on.
void colourLabel(QLabel *label, const QColor &text, const QColor &background = {})
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, text);
    if (background.isValid()) {
        palette.setColor(QPalette::Window, background);
        label->setAutoFillBackground(true);
    }
    label->setPalette(palette);
}

} // namespace

TfrmTitle::TfrmTitle(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmTitle>())
{
    installLabelAccessibility();
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmTitle"));
    // The system menu and minimising only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint);
    setFixedSize(651, 507);
    QPalette green = palette();
    green.setColor(QPalette::Window, QColor(0x00, 0x80, 0x00));
    setPalette(green);
    setAutoFillBackground(true);

    // Impact is narrow; a wider stand-in shrinks until the warning fits its box.
    QFont caution = impact(37);
    // Leaves 8 pixels spare in the box; the floor of 12 pixels ends the loop even if the text is
    // still too wide.
    while (caution.pixelSize() > 12 && QFontMetrics(caution).horizontalAdvance(
                                           ui->lblCaution->text()) > ui->lblCaution->width() - 8)
        caution.setPixelSize(caution.pixelSize() - 1);
    ui->lblCaution->setFont(caution);
    colourLabel(ui->lblCaution, Qt::yellow, Qt::red);
    ui->lblVersion->setFont(impact(64));
    colourLabel(ui->lblVersion, QColor(0x00, 0xff, 0x00));
    ui->ColorButton1->setFaceColor(QColor(0x00, 0xc0, 0x00));
    for (TDisplay *cell : findChildren<TDisplay *>())
        cell->setColours(Qt::yellow, QColor(0x80, 0x00, 0x00), Qt::black);

    // FormCreate.
    InitMarquee();
    ui->lblVersion->setText(programVersionText());

    m_superTimer1.setInterval(100);
    connect(&m_superTimer1, &QTimer::timeout, this, &TfrmTitle::ScrollMarquee);
    connect(ui->ColorButton1, &QPushButton::clicked, this, &TfrmTitle::ColorButton1Click);
}

// Defined here because unique_ptr needs the complete Ui::TfrmTitle to delete it, and the header
// only declares that class.
TfrmTitle::~TfrmTitle() = default;

const QString &TfrmTitle::welcomeText()
{
    static const QString text =
        QStringLiteral("               Hi! Welcome to the Beta of the ") + applicationTitle() +
        QStringLiteral(".          Don't forget to read the Zentrovar.Wri file!               "
                       "Click 'Start' to continue...               ");
    return text;
}

void TfrmTitle::InitMarquee()
{
    m_marqueeText = welcomeText();
    m_marqueePos = 1;
}

void TfrmTitle::ScrollMarquee()
{
    for (int i = 1; i <= CellCount; ++i) {
        // A cell that is missing, or is something else, is simply left out.
        auto *cell = findChild<TDisplay *>(QStringLiteral("Display") + QString::number(i));
        // At position 1, Display1 takes index 1 and Display15 index 15. The size check matters
        // only for a text too short to fill the cells.
        const qsizetype index = m_marqueePos + i - 1;
        if (cell && index < m_marqueeText.size())
            cell->setCharacter(m_marqueeText.at(index));
    }
    // With 100 characters the last position is 85, showing indexes 85 to 99; 86 then wraps to 1.
    ++m_marqueePos;
    if (m_marqueePos > m_marqueeText.size() - CellCount)
        m_marqueePos = 1;
}

void TfrmTitle::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    // FormShow: the first step comes one interval after the window appears.
    m_superTimer1.start();
}

void TfrmTitle::ColorButton1Click()
{
    // Stopped first so no tick scrolls a closed dialog; another show starts it again from the
    // position reached.
    m_superTimer1.stop();
    accept();
}
