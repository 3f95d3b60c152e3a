// SPDX-License-Identifier: Apache-2.0
// Qt's own texts show in Spanish, as the rest of the windows do.
#include <QDialogButtonBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include "tests/platform/qt_support.h"

namespace vta {
namespace {

TEST(QtTranslation, StandardButtonsSpeakSpanish) {
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Close |
                         QDialogButtonBox::Yes | QDialogButtonBox::No);
    const struct {
        QDialogButtonBox::StandardButton button;
        const char* text;
    } cases[] = {
        {QDialogButtonBox::Ok, "Aceptar"}, {QDialogButtonBox::Cancel, "Cancelar"}, {QDialogButtonBox::Close, "Cerrar"},
        {QDialogButtonBox::Yes, "&Sí"},    {QDialogButtonBox::No, "&No"},
    };
    for (const auto& c : cases) EXPECT_EQ(box.button(c.button)->text().toStdString(), c.text);
}

}  // namespace
}  // namespace vta
