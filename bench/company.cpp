// SPDX-License-Identifier: Apache-2.0
#include "bench/company.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QString>

#include "app/demo_writer.h"

namespace vta::bench {

namespace {

constexpr std::string_view kCompany = "01";

// A fixed generator, so that every machine builds the same company: the
// standard distributions may differ between libraries, this cannot.
class Dice {
public:
    std::uint32_t next() {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>(state_ >> 33);
    }
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }
    template <class T, std::size_t N>
    const T& pick(const std::array<T, N>& a) { return a[static_cast<std::size_t>(below(static_cast<int>(N)))]; }

private:
    std::uint64_t state_ = 0x5EED'0F'B11Dull;
};

// Words that compose names, streets and descriptions of realistic lengths. UTF-8.
constexpr std::array<std::string_view, 12> kKinds{
    "Ferretería", "Distribuciones", "Panadería", "Droguería", "Comercializadora", "Inversiones",
    "Supermercado", "Talleres", "Consultores", "Laboratorios", "Transportes", "Confecciones"};
constexpr std::array<std::string_view, 16> kNames{
    "El Progreso", "La Esperanza", "Andina", "del Valle", "Santa Bárbara", "Los Almendros", "San Judas",
    "La Montaña", "Hermanos Peñaranda", "Ébano & Cía.", "del Caribe", "La Sabana", "Cafetera", "El Roble",
    "Río Grande", "Nueva Granada"};
constexpr std::array<std::string_view, 5> kForms{" S.A.S.", " Ltda.", " S.A.", "", " E.U."};
constexpr std::array<std::string_view, 4> kStreets{"Calle", "Carrera", "Avenida", "Transversal"};
constexpr std::array<std::string_view, 5> kAddressTails{"", " Local 2", " Bodega 14", " Oficina 503",
                                                        " Piso 3 Edificio Centro Empresarial"};
constexpr std::array<std::string_view, 10> kCityNames{
    "Bogotá D.C.", "Medellín", "Cali", "Barranquilla", "Bucaramanga", "Cartagena de Indias", "Pereira",
    "Manizales", "Villavicencio", "San José de Cúcuta"};
constexpr std::array<std::string_view, 14> kGoods{
    "Resma papel carta 75 g", "Café tostado en grano", "Azúcar morena bulto", "Tóner láser negro",
    "Silla ergonómica con apoyabrazos", "Escritorio en L", "Mantenimiento preventivo de equipos",
    "Capacitación de personal", "Arroz blanco paca", "Leche entera bolsa", "Cable eléctrico calibre 12",
    "Guantes de nitrilo caja", "Tornillo autorroscante", "Pintura vinilo tipo 1"};
constexpr std::array<std::string_view, 8> kSizes{"", " 500 g", " 25 kg", " 12 lb", " 1100 ml",
                                                 " de 120 cm", " (8 horas)", " x 100 unidades"};
constexpr std::array<std::string_view, 6> kConcepts{
    "Venta de mercancía según pedido del cliente.",
    "Suministro de papelería y útiles de oficina\r\ncorrespondiente al pedido del mes.",
    "Servicios de mantenimiento y capacitación\r\nprestados en las instalaciones del cliente\r\n"
    "según orden de servicio aprobada.",
    "Despacho de víveres para el casino del personal.",
    "Dotación de mobiliario para oficinas nuevas.\r\nIncluye transporte e instalación.",
    ""};
constexpr std::array<std::string_view, 5> kObservations{
    "Pago a 30 días.\r\nFavor consignar en la cuenta corriente de la empresa.",
    "Mercancía entregada a satisfacción.\r\nRecibió: almacén principal.\r\n"
    "No se aceptan devoluciones después de 8 días.",
    "",
    "Descuento por pronto pago del 2% si cancela antes de 10 días.",
    "Entregar en portería norte, horario 8 a.m. a 5 p.m.\r\nPreguntar por la señora Ángela.\r\n"
    "Traer copia de la orden de compra.\r\nFirmar la remisión."};

constexpr int kCities = 40, kCustomers = 400, kProducts = 150;

std::string padded(int v, int width) {
    std::string s = std::to_string(v);
    return std::string(static_cast<std::size_t>(std::max(0, width - static_cast<int>(s.size()))), '0') + s;
}

std::string city_code(int c) { return padded(5001 + c * 1000, 5); }
std::string customer_id(int c) { return "9007" + padded(c, 5); }
std::string product_code(int p) { return "ART-" + padded(p, 4); }

bool fill_masters(Writer& db, Dice& dice, const std::filesystem::path& logo) {
    const std::pair<const char*, std::string> settings[] = {
        {"Fct:Resolucion", "Resolución No. 18764000099901"},
        {"Fct:Fecha_Res", "2025/12/01"},
        {"Fct:Razon_Social", "SUMINISTROS INDUSTRIALES DEL PACÍFICO S.A.S."},
        {"Fct:Razon_Social_Alt", "SUMINDUPAC S.A.S."},
        {"Fct:Nit", "901.777.314 - 2"},
        {"Fct:Iva_Reg", "IVA RÉGIMEN COMÚN"},
        {"Fct:Direccion", "Calle 10 No. 43D - 25 Of. 1204"},
        {"Fct:Ciudad", "Cali - Valle del Cauca - Colombia"},
        {"Fct:Telefono", "(57 2) 5550190"},
        {"Fct:Fax", "(57 2) 5550191"},
        {"Fct:Num_Desde", "00000000000001"},
        {"Fct:Num_Hasta", "00000009999999"},
        {"Rpt:logo", logo.string()},
    };
    for (const auto& [key, value] : settings)
        if (!db.insert("INSERT INTO VSV (CIAUSR, CLAVE, VALOR) VALUES (?, ?, ?)", {kCompany, key, value}))
            return false;
    if (!db.insert("INSERT INTO PERMISOS (USUARIO, APLICACION, PROCESO) VALUES ('bench', 'VTA', 'VTA51')", {}))
        return false;
    for (int c = 0; c < kCities; ++c) {
        std::string name(kCityNames[static_cast<std::size_t>(c) % kCityNames.size()]);
        if (c >= static_cast<int>(kCityNames.size())) name += " Zona " + std::to_string(c / kCityNames.size());
        if (!db.insert("INSERT INTO CIU (CODIGO, NOMBRE) VALUES (?, ?)", {city_code(c), name})) return false;
    }
    for (int c = 0; c < kCustomers; ++c) {
        const std::string name =
            std::string(dice.pick(kKinds)) + " " + std::string(dice.pick(kNames)) + std::string(dice.pick(kForms));
        const std::string address = std::string(dice.pick(kStreets)) + " " + std::to_string(1 + dice.below(150)) +
                                    " No. " + std::to_string(1 + dice.below(99)) + " - " +
                                    std::to_string(1 + dice.below(99)) + std::string(dice.pick(kAddressTails));
        const std::string phone = "60" + std::to_string(1 + dice.below(8)) + " 555" + padded(dice.below(10000), 4);
        if (!db.insert("INSERT INTO PRO (IDTERCERO, RAZONSOCIAL, DV, DIRECCION, CIUDAD, TELEFONOS) "
                       "VALUES (?, ?, ?, ?, ?, ?)",
                       {customer_id(c), name, std::to_string(dice.below(10)), address,
                        city_code(dice.below(kCities)), phone}))
            return false;
    }
    for (int p = 0; p < kProducts; ++p) {
        const std::string text = std::string(dice.pick(kGoods)) + std::string(dice.pick(kSizes));
        if (!db.insert("INSERT INTO IPF (CIAUSR, CODIGO, DESCRIPCION, TIPO, NATURALEZA, CLASE) "
                       "VALUES (?, ?, ?, 'N', 'DB', '')",
                       {kCompany, product_code(p), text}))
            return false;
    }
    struct Concept { const char* codigo; const char* descripcion; const char* tipo; const char* naturaleza; const char* clase; };
    constexpr Concept concepts[] = {
        {"FLETE", "Flete y manejo de mercancía", "C", "DB", "O"},
        {"IVA19", "IVA 19%", "C", "DB", "A"},
        {"IVA5", "IVA 5%", "C", "DB", "A"},
        {"RTEFTE", "Retención en la fuente", "C", "CR", "R"},
        {"RTEIVA", "Retención de IVA", "C", "CR", "V"},
        {"OBSEQ", "Obsequio promocional sin valor comercial", "N", "CR", ""},
    };
    for (const Concept& c : concepts)
        if (!db.insert("INSERT INTO IPF (CIAUSR, CODIGO, DESCRIPCION, TIPO, NATURALEZA, CLASE) VALUES (?, ?, ?, ?, ?, ?)",
                       {kCompany, c.codigo, c.descripcion, c.tipo, c.naturaleza, c.clase}))
            return false;
    constexpr std::pair<const char*, const char*> retentions[] = {
        {"RF25", "Retención en la fuente por compras 2.5%"},
        {"RF40", "Retención en la fuente por servicios 4%"},
        {"RI15", "Retención de IVA 15%"},
    };
    for (const auto& [cpto, text] : retentions)
        if (!db.insert("INSERT INTO RET (CPTORETEN, DESCRIPCION) VALUES (?, ?)", {cpto, text})) return false;
    return true;
}

bool fill_invoice(Writer& db, Dice& dice, int n) {
    const std::string cns = padded(n + 1, 8);
    const int month = 1 + n % 12, day = 1 + n % 28;
    const std::string issued = "2026-" + padded(month, 2) + "-" + padded(day, 2);
    const std::string due = "2026-" + padded(std::min(12, month + 1), 2) + "-" + padded(day, 2);
    if (!db.insert("INSERT INTO FCT (CNSFCT, IDTERCERO, N_FACTURA, F_FACTURA, F_VENCE, OBSERVACIONES, CIUDAD, "
                   "CONCEPTO) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                   {cns, customer_id(dice.below(kCustomers)), "FV-" + std::to_string(n + 1), issued, due,
                    dice.pick(kObservations), city_code(dice.below(kCities)), dice.pick(kConcepts)}))
        return false;
    const int lines = dice.below(40) == 0 ? 30 : 1 + dice.below(10);
    double base = 0;
    for (int l = 0; l < lines; ++l) {
        const double value = 1000.0 * (1 + dice.below(2500));
        base += value;
        if (!item_row(db, cns, product_code(dice.below(kProducts)), value, "CR", 0, "")) return false;
    }
    if (dice.below(4) == 0) {
        base += 85000;
        if (!item_row(db, cns, "FLETE", 85000, "DB", 0, "")) return false;
    }
    if (dice.below(10) == 0 && !item_row(db, cns, "OBSEQ", 0, "DB", 0, "", "1")) return false;
    const double rate = dice.below(5) == 0 ? 5 : 19;
    if (!item_row(db, cns, rate == 19 ? "IVA19" : "IVA5", std::round(base * rate / 100), "CR", rate, ""))
        return false;
    if (base >= 1000000) {
        const bool services = dice.below(2) == 0;
        const double income_rate = services ? 4 : 2.5;
        if (!item_row(db, cns, "RTEFTE", std::round(base * income_rate / 100), "DB", income_rate,
                      services ? "RF40" : "RF25"))
            return false;
        if (dice.below(3) == 0 &&
            !item_row(db, cns, "RTEIVA", std::round(base * rate / 100 * 0.15), "DB", 15, "RI15"))
            return false;
    }
    return true;
}

}  // namespace

Result<void> draw_logo(const std::filesystem::path& file) {
    QImage image(480, 260, QImage::Format_RGB32);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient sky(0, 0, 0, 260);
        sky.setColorAt(0, QColor(0x0B, 0x2E, 0x59));
        sky.setColorAt(1, QColor(0x3F, 0x8E, 0xC9));
        p.fillRect(image.rect(), sky);
        QRadialGradient sun(350, 90, 70);
        sun.setColorAt(0, QColor(0xFF, 0xE0, 0x80));
        sun.setColorAt(1, QColor(0xF2, 0x8C, 0x28, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(sun);
        p.drawEllipse(QPointF(350, 90), 70, 70);
        for (int i = 0; i < 5; ++i) {
            p.setBrush(QColor(0x6F + 20 * i, 0xB8, 0x45));
            p.drawRect(QRectF(40 + i * 60, 220 - 30 * (i + 1), 44, 30 * (i + 1)));
        }
    }
    if (image.save(QString::fromStdString(file.string()), "PNG")) return {};
    return Error{"cannot write the logo " + file.string(), file.string()};
}

Result<void> fill_company(db::Connection& connection, int invoices, const std::filesystem::path& logo) {
    Writer db(connection, "bench");
    Dice dice;
    bool ok = db.execute("BEGIN") && fill_masters(db, dice, logo);
    for (int n = 0; ok && n < invoices; ++n) ok = fill_invoice(db, dice, n);
    if (ok) db.execute("COMMIT");
    return db.result();
}

}  // namespace vta::bench
