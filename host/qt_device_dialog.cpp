// SPDX-License-Identifier: Apache-2.0
#include "host/qt_device_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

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

// The destinations that write files named after the field, spelt as the run
// tells them apart ("Disco" in that case only).
bool is_disco(const QString& d) { return d.trimmed() == QLatin1String("Disco"); }
bool writes_files(const QString& d) {
    const QString t = d.trimmed();
    return is_disco(t) || t.compare(QLatin1String("Archivo"), Qt::CaseInsensitive) == 0 ||
           t.compare(QLatin1String("MetaFile"), Qt::CaseInsensitive) == 0;
}

// The file name the run gets for the destination: Disco prints a PDF, so a
// name without an extension gets ".pdf"; the others name a base.
QString file_for(const QString& destino, const QString& typed) {
    const QString name = typed.trimmed();
    if (is_disco(destino) && !name.isEmpty() && QFileInfo(name).suffix().isEmpty()) return name + QStringLiteral(".pdf");
    return name;
}

// Why the field cannot be taken for the destination; empty when it can.
QString file_problem(const QString& destino, const QString& file) {
    if (file.isEmpty())
        return writes_files(destino) ? QStringLiteral("Falta el nombre: %1 escribe archivos.").arg(destino.trimmed())
                                     : QString();
    if (!fits_cp1252(file.toStdString()))
        return QStringLiteral("El nombre tiene caracteres que un archivo de salida no admite.");
    if (file.size() > kTmpfileWidth)
        return QStringLiteral("El nombre tiene %1 caracteres y caben %2.").arg(file.size()).arg(kTmpfileWidth);
    return {};
}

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

    // No length limit on the field: a name picked with the button that is too
    // long is refused with its reason, never cut to another name.
    auto* tmpfile = new QLineEdit(from_1252(answers.tmpfile), &dialog);
    tmpfile->setObjectName("tmpfile");
    // Room for a path of the 60 characters the run keeps.
    tmpfile->setMinimumWidth(tmpfile->fontMetrics().averageCharWidth() * 40);
    auto* browse = new QPushButton(QStringLiteral("&Examinar…"), &dialog);
    browse->setObjectName("browse");
    browse->setAutoDefault(false);
    auto* file_row = new QHBoxLayout;
    file_row->addWidget(tmpfile, 1);
    file_row->addWidget(browse);
    auto* reason = new QLabel(&dialog);
    reason->setObjectName("tmpfile_reason");
    QPalette warning = reason->palette();
    warning.setColor(QPalette::WindowText, QColor(0xB0, 0x00, 0x20));
    reason->setPalette(warning);
    reason->hide();
    QObject::connect(tmpfile, &QLineEdit::textEdited, reason, &QLabel::hide);
    QObject::connect(destino, &QComboBox::currentTextChanged, reason, &QLabel::hide);
    QObject::connect(browse, &QPushButton::clicked, &dialog, [&dialog, destino, tmpfile, reason] {
        const bool disco = is_disco(destino->currentText());
        const QString picked = QFileDialog::getSaveFileName(
            &dialog, disco ? QStringLiteral("Archivo de impresión") : QStringLiteral("Base de los archivos de salida"),
            tmpfile->text(), disco ? QStringLiteral("PDF (*.pdf);;Todos los archivos (*)") : QString(), nullptr,
            // A base is not a file of its own: nothing is overwritten by that name.
            disco ? QFileDialog::Options() : QFileDialog::DontConfirmOverwrite);
        if (picked.isEmpty()) return;
        tmpfile->setText(picked);
        reason->hide();
    });

    // The machine's printers; the current one (or the one asked for) first chosen.
    auto* impresora = new QComboBox(&dialog);
    impresora->setObjectName("impresora");
    const std::vector<std::string> printers = printer_names();
    for (const std::string& name : printers) impresora->addItem(from_1252(name));
    const QString wanted = from_1252(answers.printer.empty() ? printer_settings().current_printer() : answers.printer);
    impresora->setCurrentIndex(std::max(0, impresora->findText(wanted, Qt::MatchExactly | Qt::MatchCaseSensitive)));
    if (printers.empty()) impresora->addItem(QStringLiteral("(no hay impresoras)"));
    impresora->setEnabled(!printers.empty());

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
    form->addRow(QStringLiteral("Archivo base:"), file_row);
    form->addRow(QString(), reason);
    form->addRow(QStringLiteral("Impresora:"), impresora);
    form->addRow(QStringLiteral("Copias:"), copias);
    form->addRow(slcfont);
    form->addRow(QStringLiteral("Fuente:"), typeface);
    form->addRow(QStringLiteral("Tamaño:"), fontsize);
    form->addRow(landscape);

    auto* buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(QStringLiteral("Aceptar"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    // A destination that writes files is not accepted without a name it can use.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&dialog, destino, tmpfile, reason] {
        const QString problem = file_problem(destino->currentText(), file_for(destino->currentText(), tmpfile->text()));
        if (problem.isEmpty()) return dialog.accept();
        reason->setText(problem);
        reason->show();
        dialog.adjustSize();
        tmpfile->setFocus();
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(form);
    layout->addWidget(buttons);

    if (dialog.exec() != QDialog::Accepted) return false;
    answers.destino = to_1252(destino->currentText());
    answers.tmpfile = to_1252(file_for(destino->currentText(), tmpfile->text()));
    if (!printers.empty()) answers.printer = to_1252(impresora->currentText());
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
