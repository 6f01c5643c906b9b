/*
 * Dresses a designed form in fixed fonts and colours and shows it as a small dialog in the middle
 * of its screen. The constructor builds the form, runs through one table of label looks and fills
 * in the version, and showEvent does the centring. The button and a close from the window manager
 * both end in accept(), because reject() is overridden to do nothing.
 */
#include "ui/misc/TfrmAbout.h"

#include "ui_TfrmAbout.h"

#include "model/ProgramIdentity.h"
#include "ui/widgets/Accessibility.h"

#include <QCloseEvent>
#include <QScreen>

namespace {

const QColor green(0x00, 0x80, 0x00);
const QColor white(0xff, 0xff, 0xff);
const QColor silver(0xc0, 0xc0, 0xc0);
const QColor red(0xff, 0x00, 0x00);

enum class Face { Display, Text };

// Bold faces in the named families; where one is missing, fontconfig must not
// fall back on a symbol font, so plain sans faces follow it.
QFont boldFont(Face face, int pixels)
{
    QFont font;
    if (face == Face::Display)
        font.setFamilies({QStringLiteral("Impact"), QStringLiteral("Nimbus Sans Narrow"),
                          QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans")});
    else
        font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                          QStringLiteral("Nimbus Sans"), QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    // Pixels rather than points, because the window's size is fixed in pixels and point sizes
    // would grow with the screen's resolution setting.
    font.setPixelSize(pixels);
    font.setBold(true);
    return font;
}

} // namespace

TfrmAbout::TfrmAbout(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmAbout>())
{
    installLabelAccessibility();
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmAbout"));
    // CustomizeWindowHint turns off the default title-bar hints, so only the title asked for here
    // remains.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(269, 324);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);

    const struct {
        QLabel *label;
        Face face;
        int pixels;
        QColor colour;
    } looks[] = {
        {ui->Label1, Face::Display, 32, green}, {ui->lblVersion, Face::Display, 32, green},
        {ui->Label8, Face::Text, 13, green},    {ui->Label9, Face::Text, 13, green},
        {ui->Label2, Face::Text, 13, white},    {ui->Label3, Face::Text, 13, white},
        {ui->Label4, Face::Text, 12, silver},   {ui->Label5, Face::Text, 12, silver},
        {ui->Label6, Face::Text, 12, silver},   {ui->Label7, Face::Text, 12, silver},
        {ui->Label10, Face::Text, 12, red},     {ui->Label11, Face::Text, 12, red},
        {ui->Label12, Face::Text, 12, red},
    };
    for (const auto &look : looks) {
        look.label->setFont(boldFont(look.face, look.pixels));
        // Changing a copy of the label's own palette leaves its other colour roles as they were.
        QPalette palette = look.label->palette();
        palette.setColor(QPalette::WindowText, look.colour);
        look.label->setPalette(palette);
    }

    ui->ColorButton1->setFaceColor(green);
    connect(ui->ColorButton1, &QPushButton::clicked, this, [this] { ColorButton1Click(); });
    // The version goes in at creation rather than when the window is shown:
    // then no way of showing it can paint the design-time "v1.0" first.
    FormShow();
}

// Defined here because the header only declares Ui::TfrmAbout, and unique_ptr needs the complete
// type to delete it.
TfrmAbout::~TfrmAbout() = default;

void TfrmAbout::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The dialog's own centre is taken off the screen's: for 269 × 324 on a free area of 1920 ×
    // 1080 at 0, 0 that is 959 - 134 and 539 - 161, so it moves to 825, 378.
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

void TfrmAbout::closeEvent(QCloseEvent *event)
{
    // QDialog::closeEvent is not called: it would go through the empty reject(), find the dialog
    // still visible and refuse the close. A dialog already hidden gets no new result.
    if (isVisible())
        ColorButton1Click();
    event->accept();
}

void TfrmAbout::FormShow()
{
    ui->lblVersion->setText(programVersionText());
}

void TfrmAbout::ColorButton1Click()
{
    accept();
}
