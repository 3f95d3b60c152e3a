#include "host/qt_device_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <string>

#include "host/destination.h"
#include "host/globals.h"
#include "platform/base/encoding.h"
#include "platform/device/qt_app.h"
#include "platform/files/print_job.h"

namespace vta {

namespace {

// Widths of the host globals the answers end in.
constexpr int kTmpfileWidth = decltype(KRX.TMPFILE)::width();
constexpr int kTypefaceWidth = decltype(KRX.TYPEFACE)::width();

std::string to_1252(const QString& text) { return utf8_to_cp1252(text.toStdString()); }

}  // namespace

bool run_device_dialog(DeviceAnswers& answers) {
    QDialog dialog;
    dialog.setObjectName("device_dialog");
    dialog.setWindowTitle(QStringLiteral("Dispositivo de salida"));
    dialog.setModal(true);

    auto* destino = new QComboBox(&dialog);
    destino->setObjectName("destino");
    for (const Destination d : kDestinations) {
        const std::string_view name = destination_name(d);
        destino->addItem(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
    }
    // A destination the list does not hold, in another case too ("disco" is
    // not "Disco" to the run), is offered exactly as it came.
    const QString current = from_1252(answers.destino).trimmed();
    int index = destino->findText(current, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0 && !current.isEmpty()) {
        destino->addItem(current);
        index = destino->count() - 1;
    }
    destino->setCurrentIndex(index < 0 ? 0 : index);

    auto* tmpfile = new QLineEdit(from_1252(answers.tmpfile), &dialog);
    tmpfile->setObjectName("tmpfile");
    tmpfile->setMaxLength(kTmpfileWidth);

    // The machine's printers; the current one (or the one asked for) first chosen.
    auto* impresora = new QComboBox(&dialog);
    impresora->setObjectName("impresora");
    for (const std::string& name : printer_names()) impresora->addItem(from_1252(name));
    const QString wanted = from_1252(answers.printer.empty() ? printer_settings().current_printer() : answers.printer);
    impresora->setCurrentIndex(std::max(0, impresora->findText(wanted, Qt::MatchExactly | Qt::MatchCaseSensitive)));
    impresora->setEnabled(impresora->count() > 0);

    auto* copias = new QSpinBox(&dialog);
    copias->setObjectName("copias");
    copias->setRange(1, 999);
    copias->setValue(answers.copias < 1 ? 1 : answers.copias);

    auto* slcfont = new QCheckBox(QStringLiteral("Usar otra fuente en todo el reporte"), &dialog);
    slcfont->setObjectName("slcfont");
    slcfont->setChecked(answers.slcfont);
    auto* typeface = new QFontComboBox(&dialog);
    typeface->setObjectName("typeface");
    typeface->setEditable(true);
    typeface->lineEdit()->setMaxLength(kTypefaceWidth);
    typeface->setEditText(answers.typeface.empty() ? QStringLiteral("Arial") : from_1252(answers.typeface));
    auto* fontsize = new QSpinBox(&dialog);
    fontsize->setObjectName("fontsize");
    fontsize->setRange(4, 72);
    fontsize->setValue(answers.fontsize > 0 ? answers.fontsize : 10);
    const auto enable_font = [=](bool on) {
        typeface->setEnabled(on);
        fontsize->setEnabled(on);
    };
    enable_font(answers.slcfont);
    QObject::connect(slcfont, &QCheckBox::toggled, &dialog, enable_font);

    auto* landscape = new QCheckBox(QStringLiteral("Hoja horizontal"), &dialog);
    landscape->setObjectName("landscape");
    landscape->setChecked(answers.landscape);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Destino:"), destino);
    form->addRow(QStringLiteral("Archivo base:"), tmpfile);
    form->addRow(QStringLiteral("Impresora:"), impresora);
    form->addRow(QStringLiteral("Copias:"), copias);
    form->addRow(slcfont);
    form->addRow(QStringLiteral("Fuente:"), typeface);
    form->addRow(QStringLiteral("Tamaño:"), fontsize);
    form->addRow(landscape);

    auto* buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(QStringLiteral("Aceptar"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(form);
    layout->addWidget(buttons);

    if (dialog.exec() != QDialog::Accepted) return false;
    answers.destino = to_1252(destino->currentText());
    answers.tmpfile = to_1252(tmpfile->text());
    if (impresora->count() > 0) answers.printer = to_1252(impresora->currentText());
    answers.copias = copias->value();
    answers.slcfont = slcfont->isChecked();
    if (answers.slcfont) {
        answers.typeface = to_1252(typeface->currentText());
        answers.fontsize = fontsize->value();
    }
    answers.landscape = landscape->isChecked();
    return true;
}

}  // namespace vta
