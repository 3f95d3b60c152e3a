// SPDX-License-Identifier: Apache-2.0
#include "app/demo.h"

#include "app/demo_writer.h"
#include "app/options.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <system_error>
#include <utility>
#include <unistd.h>
#include <vector>

#include <QFile>
#include <QSaveFile>
#include <QString>

#include "host/database.h"
#include "host/schema.h"
#include "platform/base/date.h"
#include "platform/base/encoding.h"

namespace vta {

namespace {

namespace fs = std::filesystem;

// Everything below is invented: the company, the customers and their tax
// numbers belong to nobody. Texts are UTF-8, as the database keeps them.
constexpr std::string_view kCompany = "01";

struct City { const char* codigo; const char* nombre; };
constexpr std::array<City, 8> kCities{{
    {"11001", "Bogotá D.C."}, {"05001", "Medellín"}, {"76001", "Cali"}, {"08001", "Barranquilla"},
    {"68001", "Bucaramanga"}, {"13001", "Cartagena de Indias"}, {"66001", "Pereira"}, {"17001", "Manizales"},
}};

// Who buys decides the withholdings: a company or another legal person
// withholds income tax at source; a person who is no withholding agent
// withholds nothing; a state entity withholds VAT as well.
enum class Buyer { person, company, state };

struct Customer {
    const char* id; const char* dv; const char* razon; const char* direccion; const char* ciudad; const char* telefonos;
    Buyer buyer;
};
constexpr std::array<Customer, 13> kCustomers{{
    {"900555101", "2", "Ferretería El Tornillo Risueño S.A.S.", "Calle 13 No. 68 - 41", "11001", "601 5550111", Buyer::company},
    {"71555102", "3", "Orlando Gaviria Mejía (Panadería La Espiga)", "Carrera 70 No. 44 - 12", "05001", "604 5550122", Buyer::person},
    {"900555103", "7", "Distribuciones Quimbara Ltda.", "Avenida 6N No. 23 - 05 Bodega 2", "76001", "602 5550133", Buyer::company},
    {"32555104", "6", "Rosa Elvira Caicedo (Droguería Alameda)", "Calle 72 No. 54 - 30 Local 101", "08001", "605 5550144", Buyer::person},
    {"900555105", "1", "Corporación Colegio Campestre Los Yarumos", "Kilómetro 4 Vía a Girón", "68001", "607 5550155", Buyer::company},
    {"900555106", "9", "Hotel Brisas de Manga S.A.S.", "Avenida Jiménez No. 24 - 60", "13001", "605 5550166", Buyer::company},
    {"42555107", "4", "María Almendra Ruiz (Cafetería Doña Almendra)", "Carrera 8 No. 19 - 22", "66001", "606 5550177", Buyer::person},
    {"75555108", "1", "Jairo Peñaranda Ossa (Taller Peñaranda)", "Calle 50 No. 23 - 14", "17001", "606 5550188", Buyer::person},
    {"900555109", "0", "Consultores Ébano & Cía. S.C.S.", "Carrera 11 No. 93 - 53 Piso 5", "11001", "601 5550199", Buyer::company},
    {"900555110", "9", "Supermercado La Canasta Múltiple S.A.S.", "Calle 10 No. 43D - 25", "05001", "604 5550200", Buyer::company},
    {"900555111", "6", "Clínica Veterinaria Patitas Unidas S.A.S.", "Calle 5 No. 38 - 71", "76001", "602 5550211", Buyer::company},
    {"900555112", "3", "Constructora Piedra Índigo S.A.", "Carrera 53 No. 82 - 36 Oficina 8", "08001", "605 5550222", Buyer::company},
    {"891555113", "9", "E.S.E. Hospital Municipal Los Guaduales", "Avenida 30 de Agosto No. 87 - 20", "66001", "606 5550233", Buyer::state},
}};

// Sale items (type N) and concepts (type C) of the item master. The natures
// let both classification modes read the same invoices alike: a sale line
// counts, a rate row gives the VAT rate, a withholding row fills its line.
struct Master { const char* codigo; const char* descripcion; const char* tipo; const char* naturaleza; const char* clase; };
constexpr std::array<Master, 15> kMasters{{
    {"PAP-001", "Resma papel carta 75 g", "N", "DB", ""},
    {"caf-500", "Café tostado en grano 500 g", "N", "DB", ""},
    {"AZU-250", "Azúcar morena bulto 25 kg", "N", "DB", ""},
    {"TON-85A", "Tóner láser negro 85A", "N", "DB", ""},
    {"SIL-ERG", "Silla ergonómica con apoyabrazos", "N", "DB", ""},
    {"ESC-120", "Escritorio en L de 120 cm", "N", "DB", ""},
    {"MAN-MTO", "Mantenimiento preventivo de equipos", "N", "DB", ""},
    {"CAP-8H", "Capacitación de personal (8 horas)", "N", "DB", ""},
    {"ARR-001", "Arroz blanco paca 12 lb", "N", "DB", ""},
    {"FLETE", "Flete y manejo de mercancía", "C", "DB", "O"},
    {"IVA19", "IVA 19%", "C", "DB", "A"},
    {"IVA5", "IVA 5%", "C", "DB", "A"},
    {"RTEFTE", "Retención en la fuente", "C", "CR", "R"},
    {"RTEIVA", "Retención de IVA", "C", "CR", "V"},
    {"OBSEQ", "Obsequio promocional sin valor comercial", "N", "CR", ""},
}};

struct Retention { const char* cpto; const char* descripcion; };
constexpr std::array<Retention, 3> kRetentions{{
    {"RF25", "Retención en la fuente por compras 2.5%"},
    {"RF40", "Retención en la fuente por servicios 4%"},
    {"RI15", "Retención de IVA 15%"},
}};

// The VAT the tax statute sets for each article: coffee and sugar 5 %, rice
// excluded, the rest 19 %. The module applies one rate to an invoice's whole
// base, so an invoice holds articles of one rate; a freight charge goes with
// goods at 19 %, as part of their price.
enum class Vat { excluded, five, nineteen };
constexpr double rate_of(Vat v) { return v == Vat::five ? 5 : v == Vat::nineteen ? 19 : 0; }

struct Article { const char* codigo; double price; Vat vat; bool service; };
constexpr std::array<Article, 9> kArticles{{
    {"PAP-001", 18900, Vat::nineteen, false}, {"caf-500", 32500, Vat::five, false},
    {"AZU-250", 98000, Vat::five, false},     {"TON-85A", 245000, Vat::nineteen, false},
    {"SIL-ERG", 689000, Vat::nineteen, false}, {"ESC-120", 1150000, Vat::nineteen, false},
    {"MAN-MTO", 420000, Vat::nineteen, true}, {"CAP-8H", 1800000, Vat::nineteen, true},
    {"ARR-001", 41200, Vat::excluded, false},
}};
constexpr double kFreight = 85000;

constexpr bool same_text(const char* a, const char* b) {
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}

constexpr const Article& article(const char* codigo) {
    for (const Article& a : kArticles)
        if (same_text(a.codigo, codigo)) return a;
    return kArticles.front();
}

// The bases of the withholding at source in pesos of 2026 (UVT $52,374): 27 UVT
// for purchases and 4 UVT for services. The rules of 2025 lowered them to 10 and
// 2 UVT; no invoice below has a base between the two, so either reads it alike.
constexpr double kPurchaseBase = 1414098, kServiceBase = 209496;
constexpr double kPurchaseBaseLowered = 523740, kServiceBaseLowered = 104748;

constexpr std::array<const char*, 7> kConcepts{{
    "Venta de mercancía según pedido del cliente.",
    "Suministro de papelería y útiles de oficina\r\ncorrespondiente al pedido del mes.",
    "Servicios de mantenimiento preventivo\r\nprestados en las instalaciones del cliente\r\nsegún orden de servicio aprobada.",
    "Despacho de víveres según pedido del cliente.",
    "Dotación de mobiliario para oficinas nuevas.\r\nIncluye el transporte hasta las oficinas del cliente.",
    "Capacitación del personal, jornadas de 8 horas,\r\nsegún propuesta aprobada.",
    "Entregas semanales de papelería, tóner y mobiliario\r\npara la obra, cuatro semanas de febrero.",
}};

// Each observation agrees with the terms of the invoices that carry it.
constexpr std::array<const char*, 6> kObservations{{
    "Pago a 30 días.\r\nFavor consignar en la cuenta corriente de la empresa.",
    "Mercancía entregada a satisfacción.\r\nRecibió: almacén principal.\r\nNo se aceptan devoluciones después de 8 días.",
    "",
    "Descuento por pronto pago del 2% si cancela antes de 10 días.",
    "Línea 1: revisar cantidades\r\nLínea 2: confirmar dirección de entrega\r\nLínea 3: horario 8 a.m. a 5 p.m.\r\n"
    "Línea 4: portería norte\r\nLínea 5: preguntar por la señora Ángela\r\nLínea 6: traer copia de la orden\r\n"
    "Línea 7: firmar remisión\r\nLínea 8: esta línea ya no cabe en el pie de página",
    "Pago recibido por transferencia bancaria.",
}};

struct Terms { const char* forma; const char* medio; int days; };
constexpr Terms kCash{"Contado", "Efectivo", 0}, kCashTransfer{"Contado", "Transferencia bancaria", 0},
    kCreditDeposit{"Crédito 30 días", "Consignación bancaria", 30},
    kCreditTransfer{"Crédito 30 días", "Transferencia bancaria", 30};

struct Line { const char* codigo; int quantity; };

struct Invoice {
    const char* date;
    int customer;
    std::array<Line, 6> lines;  // up to the first without a code
    Terms terms;
    int observation, subject;  // indexes of kObservations and kConcepts
    bool freight = false;
    int weeks = 1;      // the lines once for each weekly delivery
    bool gift = false;  // a gift that neither mode prints
};

// 25 invoices numbered in the order of their dates, one with 24 lines (it runs
// onto a second page), VAT at 19 or 5 percent, one of excluded rice.
constexpr std::array<Invoice, 25> kInvoices{{
    {"2026-01-05", 0, {{{"PAP-001", 20}, {"TON-85A", 4}}}, kCreditDeposit, 0, 0, true},
    {"2026-01-08", 6, {{{"caf-500", 6}, {"AZU-250", 1}}}, kCash, 1, 0},
    {"2026-01-12", 2, {{{"MAN-MTO", 2}}}, kCreditTransfer, 3, 2},
    {"2026-01-15", 3, {{{"PAP-001", 5}, {"TON-85A", 1}}}, kCashTransfer, 5, 1},
    {"2026-01-19", 4, {{{"CAP-8H", 2}}}, kCreditDeposit, 0, 5},
    {"2026-01-22", 5, {{{"caf-500", 20}, {"AZU-250", 10}}}, kCreditTransfer, 3, 3},
    {"2026-01-26", 1, {{{"ARR-001", 10}}}, kCash, 1, 3},
    {"2026-01-29", 7, {{{"SIL-ERG", 1}}}, kCreditDeposit, 0, 0, false, 1, true},
    {"2026-02-02", 8, {{{"ESC-120", 2}, {"SIL-ERG", 2}}}, kCreditDeposit, 0, 4, true},
    {"2026-02-05", 9, {{{"AZU-250", 20}}}, kCreditTransfer, 3, 3},
    {"2026-02-09", 10, {{{"MAN-MTO", 1}}}, kCashTransfer, 5, 2},
    {"2026-02-12", 12, {{{"TON-85A", 6}, {"PAP-001", 40}}}, kCreditDeposit, 0, 1},
    {"2026-02-16", 11,
     {{{"PAP-001", 10}, {"TON-85A", 2}, {"SIL-ERG", 1}, {"PAP-001", 5}, {"TON-85A", 1}, {"ESC-120", 1}}},
     kCreditTransfer, 3, 6, false, 4},
    {"2026-02-19", 0, {{{"PAP-001", 10}}}, kCash, 1, 0},
    {"2026-02-23", 6, {{{"caf-500", 10}}}, kCash, 2, 0},
    {"2026-02-26", 2, {{{"TON-85A", 8}}}, kCreditDeposit, 0, 0, true},
    {"2026-03-02", 5, {{{"MAN-MTO", 3}}}, kCreditTransfer, 3, 2},
    {"2026-03-05", 3, {{{"AZU-250", 2}}}, kCash, 2, 0},
    {"2026-03-09", 8, {{{"SIL-ERG", 4}}}, kCreditTransfer, 4, 0},
    {"2026-03-12", 4, {{{"PAP-001", 25}}}, kCashTransfer, 5, 1},
    {"2026-03-16", 1, {{{"AZU-250", 3}, {"caf-500", 2}}}, kCreditDeposit, 0, 3},
    {"2026-03-19", 9, {{{"ESC-120", 2}}}, kCashTransfer, 1, 4},
    {"2026-03-23", 10, {{{"TON-85A", 2}}}, kCreditDeposit, 0, 0},
    {"2026-03-26", 12, {{{"MAN-MTO", 4}}}, kCreditTransfer, 3, 2},
    {"2026-03-30", 11, {{{"CAP-8H", 1}}}, kCreditDeposit, 0, 5},
}};

constexpr Vat vat_of(const Invoice& inv) { return article(inv.lines[0].codigo).vat; }
constexpr bool services(const Invoice& inv) { return article(inv.lines[0].codigo).service; }

constexpr double base_of(const Invoice& inv) {
    double base = inv.freight ? kFreight : 0;
    for (const Line& l : inv.lines)
        if (l.codigo) base += article(l.codigo).price * l.quantity * inv.weeks;
    return base;
}

// What an accountant checks before signing, checked as the program is built:
// one VAT rate and one kind of sale per invoice, freight only with goods at
// 19 %, numbers in the order of the dates, and no base where the two sets of
// withholding bases would disagree.
constexpr bool invoices_are_right() {
    const char* last = "0000-00-00";
    for (const Invoice& inv : kInvoices) {
        for (const Line& l : inv.lines)
            if (l.codigo && (article(l.codigo).vat != vat_of(inv) || article(l.codigo).service != services(inv)))
                return false;
        if (inv.freight && (vat_of(inv) != Vat::nineteen || services(inv))) return false;
        int i = 0;
        while (i < 10 && inv.date[i] == last[i]) ++i;
        if (i < 10 && inv.date[i] < last[i]) return false;
        last = inv.date;
        const double base = base_of(inv);
        const bool withholds = kCustomers[static_cast<std::size_t>(inv.customer)].buyer != Buyer::person;
        if (withholds && (services(inv) ? base >= kServiceBaseLowered && base < kServiceBase
                                        : base >= kPurchaseBaseLowered && base < kPurchaseBase))
            return false;
    }
    return true;
}
static_assert(invoices_are_right());

// The day that many days after an ISO date, as an ISO date.
std::string days_after(const char* iso, int days) {
    int y = 0, m = 0, d = 0;
    civil_from_day(parse_iso_date(iso) + days, y, m, d);
    char out[16];
    std::snprintf(out, sizeof out, "%04d-%02d-%02d", y, m, d);
    return out;
}

// The demo's logo, the same picture that is installed beside the font alias.
Result<void> write_logo(const fs::path& file) {
    QFile logo(QStringLiteral(":/demo/logo.png"));
    QSaveFile out(QString::fromStdString(file.string()));
    if (logo.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly) && out.write(logo.readAll()) == logo.size() &&
        out.commit())
        return {};
    return Error{"No se pudo guardar el logotipo de demostración en «" + file.string() + "».", file.string()};
}

bool fill_company(Writer& db, const fs::path& logo, const std::string& user_1252) {
    const std::pair<const char*, std::string> settings[] = {
        // Chosen to fit the form whole: the form itself prints "Segun Resolución
        // DIAN" before the number, the name ends before the address column, the
        // numbering range carries the invoices' prefix, and the resolution's
        // date is written as the form writes every other date.
        {"Fct:Resolucion", "18764000055501"},
        {"Fct:Fecha_Res", "01.12.2025"},
        {"Fct:Razon_Social", "INSUMOS TARMENA S.A.S."},
        {"Fct:Razon_Social_Alt", "Suministros de oficina"},
        {"Fct:Nit", "901.555.218 - 9"},
        {"Fct:Iva_Reg", "RESPONSABLE DE IVA"},
        {"Fct:Direccion", "Carrera 43A No. 14 - 109"},
        {"Fct:Ciudad", "Medellín - Antioquia - Colombia"},
        {"Fct:Telefono", "(57 4) 5550190"},
        {"Fct:Fax", "(57 4) 5550191"},
        {"Fct:Num_Desde", "FV-1001"},
        {"Fct:Num_Hasta", "FV-5000"},
        {"Rpt:logo", logo.string()},
    };
    for (const auto& [key, value] : settings)
        if (!db.insert("INSERT INTO VSV (CIAUSR, CLAVE, VALOR) VALUES (?, ?, ?)", {kCompany, key, value}))
            return false;
    std::vector<std::string> users{cp1252_to_utf8(user_1252)};
    if (const std::optional<std::string> account = account_name(); account && *account != users.front())
        users.push_back(*account);
    for (const std::string& user : users)
        if (!db.insert("INSERT INTO PERMISOS (USUARIO, APLICACION, PROCESO) VALUES (?, 'VTA', 'VTA51')", {user}))
            return false;
    for (const auto& c : kCities)
        if (!db.insert("INSERT INTO CIU (CODIGO, NOMBRE) VALUES (?, ?)", {c.codigo, c.nombre})) return false;
    for (const auto& c : kCustomers)
        if (!db.insert("INSERT INTO PRO (IDTERCERO, RAZONSOCIAL, DV, DIRECCION, CIUDAD, TELEFONOS) VALUES (?, ?, ?, ?, ?, ?)",
                       {c.id, c.razon, c.dv, c.direccion, c.ciudad, c.telefonos}))
            return false;
    for (const auto& m : kMasters)
        if (!db.insert("INSERT INTO IPF (CIAUSR, CODIGO, DESCRIPCION, TIPO, NATURALEZA, CLASE) VALUES (?, ?, ?, ?, ?, ?)",
                       {kCompany, m.codigo, m.descripcion, m.tipo, m.naturaleza, m.clase}))
            return false;
    for (const auto& r : kRetentions)
        if (!db.insert("INSERT INTO RET (CPTORETEN, DESCRIPCION) VALUES (?, ?)", {r.cpto, r.descripcion}))
            return false;
    return true;
}

bool fill_invoices(Writer& db) {
    for (std::size_t n = 0; n < kInvoices.size(); ++n) {
        const Invoice& inv = kInvoices[n];
        const Customer& customer = kCustomers[static_cast<std::size_t>(inv.customer)];
        const std::string cns = "FV" + std::to_string(1001 + n);
        const std::string numero = "FV-" + std::to_string(1001 + n);
        // Every invoice is issued at the company's seat.
        if (!db.insert("INSERT INTO FCT (CNSFCT, IDTERCERO, N_FACTURA, F_FACTURA, F_VENCE, OBSERVACIONES, CIUDAD, "
                       "CONCEPTO, FORMA_PAGO, MEDIO_PAGO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                       {cns, customer.id, numero, inv.date, days_after(inv.date, inv.terms.days),
                        kObservations[static_cast<std::size_t>(inv.observation)], "05001",
                        kConcepts[static_cast<std::size_t>(inv.subject)], inv.terms.forma, inv.terms.medio}))
            return false;
        for (int week = 0; week < inv.weeks; ++week)
            for (const Line& l : inv.lines)
                if (l.codigo && !item_row(db, cns, l.codigo, article(l.codigo).price * l.quantity, "CR", 0, ""))
                    return false;
        if (inv.freight && !item_row(db, cns, "FLETE", kFreight, "DB", 0, "")) return false;
        if (inv.gift && !item_row(db, cns, "OBSEQ", 0, "DB", 0, "", "1")) return false;
        const double base = base_of(inv), rate = rate_of(vat_of(inv)), vat = std::round(base * rate / 100);
        if (rate > 0 && !item_row(db, cns, rate == 19 ? "IVA19" : "IVA5", vat, "CR", rate, "")) return false;
        if (customer.buyer == Buyer::person || base < (services(inv) ? kServiceBase : kPurchaseBase)) continue;
        const double income_rate = services(inv) ? 4 : 2.5;
        if (!item_row(db, cns, "RTEFTE", std::round(base * income_rate / 100), "DB", income_rate,
                      services(inv) ? "RF40" : "RF25"))
            return false;
        if (customer.buyer == Buyer::state && rate > 0 &&
            !item_row(db, cns, "RTEIVA", std::round(vat * 0.15), "DB", 15, "RI15"))
            return false;
    }
    return true;
}

}  // namespace

Result<void> create_demo_company(const std::string& dir, const std::string& database, const std::string& user_1252) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return system_error("No se pudo crear la carpeta de demostración «" + dir + "»", dir, ec.value());
    const fs::path folder = fs::absolute(dir, ec);
    const fs::path logo = folder / "logo.png";
    std::string source = database;
    if (source.empty()) {
        // A database already there may be a real company's, whatever made it:
        // it is never replaced. A journal left alone would join the new file.
        source = (folder / "empresa.db").string();
        for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
            const std::string name = source + suffix;
            if (fs::symlink_status(name, ec).type() != fs::file_type::not_found)
                return Error{"Ya existe «" + name + "»: puede guardar los datos de una empresa y la demostración no lo " +
                                 "reemplaza. Elija una carpeta sin empresa.db, o borre usted el archivo si es de una " +
                                 "demostración anterior.",
                             name};
        }
    } else if (is_company_database(source)) {
        // A database named by the user may hold a real company: it is never emptied.
        return Error{"La base de datos «" + db::printable_source(source) +
                         "» ya tiene las tablas de una empresa; la demostración se crea solo en una base de datos vacía.",
                     db::printable_source(source)};
    }

    if (auto written = write_logo(logo); !written) return written;
    if (auto created = create_company_database(source); !created) return created;
    auto connection = db::open_database(source, db::OpenMode::read_write);
    if (!connection) return connection.error();
    Writer db(**connection, db::printable_source(source));
    if (db.execute("BEGIN") && fill_company(db, logo, user_1252) && fill_invoices(db)) db.execute("COMMIT");
    return db.result();
}

}  // namespace vta
