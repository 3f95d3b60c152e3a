// SPDX-License-Identifier: Apache-2.0
#include "app/demo.h"

#include "app/demo_writer.h"
#include "app/options.h"

#include <array>
#include <charconv>
#include <cmath>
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

struct Customer { const char* id; const char* dv; const char* razon; const char* direccion; const char* ciudad; const char* telefonos; };
constexpr std::array<Customer, 12> kCustomers{{
    {"900555101", "3", "Ferretería El Tornillo Risueño S.A.S.", "Calle 13 No. 68 - 41", "11001", "601 5550111"},
    {"900555102", "1", "Panadería La Espiga de Orvén", "Carrera 70 No. 44 - 12", "05001", "604 5550122"},
    {"900555103", "8", "Distribuciones Quimbara Ltda.", "Avenida 6N No. 23 - 05 Bodega 2", "76001", "602 5550133"},
    {"900555104", "6", "Droguería Alameda del Río", "Calle 72 No. 54 - 30 Local 101", "08001", "605 5550144"},
    {"900555105", "4", "Colegio Campestre Los Yarumos", "Kilómetro 4 Vía a Girón", "68001", "607 5550155"},
    {"900555106", "2", "Hotel Brisas de Manga S.A.S.", "Avenida Jiménez No. 24 - 60", "13001", "605 5550166"},
    {"900555107", "9", "Cafetería Doña Almendra", "Carrera 8 No. 19 - 22", "66001", "606 5550177"},
    {"900555108", "7", "Taller Mecánico Hermanos Peñaranda", "Calle 50 No. 23 - 14", "17001", "606 5550188"},
    {"900555109", "5", "Consultores Asociados Ébano & Cía.", "Carrera 11 No. 93 - 53 Piso 5", "11001", "601 5550199"},
    {"900555110", "3", "Supermercado La Canasta Múltiple", "Calle 10 No. 43D - 25", "05001", "604 5550200"},
    {"900555111", "1", "Clínica Veterinaria Patitas Unidas", "Calle 5 No. 38 - 71", "76001", "602 5550211"},
    {"900555112", "8", "Constructora Piedra Índigo S.A.", "Carrera 53 No. 82 - 36 Oficina 8", "08001", "605 5550222"},
}};

// Sale items (type N) and concepts (type C) of the item master. The natures
// let both classification modes read the same invoices alike: a sale line
// counts, a rate row gives the VAT rate, a withholding row fills its line.
struct Master { const char* codigo; const char* descripcion; const char* tipo; const char* naturaleza; const char* clase; };
constexpr std::array<Master, 16> kMasters{{
    {"PAP-001", "Resma papel carta 75 g", "N", "DB", ""},
    {"caf-500", "Café tostado en grano 500 g", "N", "DB", ""},
    {"AZU-250", "Azúcar morena bulto 25 kg", "N", "DB", ""},
    {"TON-85A", "Tóner láser negro 85A", "N", "DB", ""},
    {"SIL-ERG", "Silla ergonómica con apoyabrazos", "N", "DB", ""},
    {"ESC-120", "Escritorio en L de 120 cm", "N", "DB", ""},
    {"MAN-MTO", "Mantenimiento preventivo de equipos", "N", "DB", ""},
    {"CAP-8H", "Capacitación de personal (8 horas)", "N", "DB", ""},
    {"ARR-001", "Arroz blanco paca 12 lb", "N", "DB", ""},
    {"LEC-ENT", "Leche entera bolsa 1100 ml", "N", "DB", ""},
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

constexpr std::array<std::pair<const char*, double>, 10> kPrices{{
    {"PAP-001", 18900}, {"caf-500", 32500}, {"AZU-250", 98000}, {"TON-85A", 245000}, {"SIL-ERG", 689000},
    {"ESC-120", 1150000}, {"MAN-MTO", 420000}, {"CAP-8H", 1800000}, {"ARR-001", 41200}, {"LEC-ENT", 4150},
}};

constexpr std::array<const char*, 6> kConcepts{{
    "Venta de mercancía según pedido del cliente.",
    "Suministro de papelería y útiles de oficina\r\ncorrespondiente al pedido de marzo.",
    "Servicios de mantenimiento y capacitación\r\nprestados en las instalaciones del cliente\r\nsegún orden de servicio aprobada.",
    "Despacho de víveres para el casino del personal.",
    "Dotación de mobiliario para oficinas nuevas.\r\nIncluye transporte e instalación.",
    "",
}};

constexpr std::array<const char*, 5> kObservations{{
    "Pago a 30 días.\r\nFavor consignar en la cuenta corriente de la empresa.",
    "Mercancía entregada a satisfacción.\r\nRecibió: almacén principal.\r\nNo se aceptan devoluciones después de 8 días.",
    "",
    "Descuento por pronto pago del 2% si cancela antes de 10 días.",
    "Línea 1: revisar cantidades\r\nLínea 2: confirmar dirección de entrega\r\nLínea 3: horario 8 a.m. a 5 p.m.\r\n"
    "Línea 4: portería norte\r\nLínea 5: preguntar por la señora Ángela\r\nLínea 6: traer copia de la orden\r\n"
    "Línea 7: firmar remisión\r\nLínea 8: esta línea ya no cabe en el pie de página",
}};


std::string iso_date(int month, int day) {
    const auto two = [](int v) { return std::string{static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)}; };
    return "2026-" + two(month) + "-" + two(day);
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
        {"Fct:Nit", "901.555.218 - 4"},
        {"Fct:Iva_Reg", "IVA RÉGIMEN COMÚN"},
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

// 25 invoices: one to eight sale lines each, one with 24 lines (it runs onto a
// second page), VAT at 19 or 5 percent (one exempt invoice), a freight charge
// on some, withholdings from a base of one million pesos.
bool fill_invoices(Writer& db) {
    constexpr int kInvoices = 25;
    for (int n = 0; n < kInvoices; ++n) {
        const std::string cns = "FV" + std::to_string(1001 + n);
        const std::string numero = "FV-" + std::to_string(1001 + n);
        const Customer& customer = kCustomers[static_cast<std::size_t>(n * 5 % kCustomers.size())];
        const int month = 1 + n / 9;
        const int day = 1 + (n * 3) % 28;
        const std::string issued = iso_date(month, day);
        const std::string due = iso_date(month + 1, day);
        const char* issued_in = kCities[static_cast<std::size_t>(n % 3 == 0 ? 1 : n % kCities.size())].codigo;
        if (!db.insert("INSERT INTO FCT (CNSFCT, IDTERCERO, N_FACTURA, F_FACTURA, F_VENCE, OBSERVACIONES, CIUDAD, "
                       "CONCEPTO) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                       {cns, customer.id, numero, issued, due, kObservations[static_cast<std::size_t>(n % kObservations.size())],
                        issued_in, kConcepts[static_cast<std::size_t>(n % kConcepts.size())]}))
            return false;

        const int lines = n == 12 ? 24 : 1 + (n * 7) % 8;
        double base = 0;
        for (int l = 0; l < lines; ++l) {
            const auto& [codigo, price] = kPrices[static_cast<std::size_t>((n + l * 3) % kPrices.size())];
            const double value = price * (1 + (n + l) % 4);
            base += value;
            if (!item_row(db, cns, codigo, value, "CR", 0, "")) return false;
        }
        if (n % 4 == 1) {
            base += 85000;
            if (!item_row(db, cns, "FLETE", 85000, "DB", 0, "")) return false;
        }
        // A gift kept off the printed lines in either mode.
        if (n % 10 == 7 && !item_row(db, cns, "OBSEQ", 0, "DB", 0, "", "1")) return false;
        const double rate = n % 5 == 3 ? 5 : 19;
        if (n != 20 && !item_row(db, cns, rate == 19 ? "IVA19" : "IVA5", std::round(base * rate / 100), "CR", rate, ""))
            return false;
        if (base >= 1000000) {
            const bool services = n % 2 == 0;
            const double income_rate = services ? 4 : 2.5;
            if (!item_row(db, cns, "RTEFTE", std::round(base * income_rate / 100), "DB", income_rate,
                          services ? "RF40" : "RF25"))
                return false;
            if (n != 20 && !item_row(db, cns, "RTEIVA", std::round(base * rate / 100 * 0.15), "DB", 15, "RI15"))
                return false;
        }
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
