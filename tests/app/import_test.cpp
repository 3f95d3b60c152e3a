// SPDX-License-Identifier: Apache-2.0
// `vta51 importar` takes a company from nothing to printed invoices, and
// refuses a faulty file whole. Real processes, real SQLite files and the test
// server's databases.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/database.h"
#include "tests/support/company_db.h"
#include "tests/support/pages.h"
#include "tests/support/pg_cluster.h"
#include "tests/support/results.h"
#include "tests/support/test_env.h"

namespace vta {
namespace {

namespace fs = std::filesystem;
using test::CompanyDb;
using test::quoted;
using test::run_process;
using test::vta51;

// Runs the import command as a separate process on CSV files written to a temporary folder, first
// for files that must be taken and then for files that must be refused. company_from_csv creates a
// database, loads one file per table, prints the invoices and looks for their data in the PDF's
// text; it takes the database as a string, so the same steps serve an SQLite path and a server
// address. The refusal test runs each faulty file on a fresh database, matches the messages and
// compares the table's row count before and after with rows_of. Files are written in binary so
// that line ends and bytes that are not UTF-8 reach the command unchanged.
void write(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

// A small company, one CSV per table, the separators and quoting a person uses.
const std::vector<std::pair<std::string, std::string>> kCompanyFiles = {
    {"CIU", "CODIGO;NOMBRE\n11001;Bogotá D.C.\n05001;Medellín\n"},
    {"PRO", "IDTERCERO,RAZONSOCIAL,DV,DIRECCION,CIUDAD,TELEFONOS\r\n"
            "900123456,\"Comercial Andes, S.A.S.\",7,Calle 1 No. 2 - 3,05001,601 5550000\r\n"},
    {"IPF", "CIAUSR;CODIGO;DESCRIPCION;TIPO;NATURALEZA;CLASE\n01;SERV-1;Consultoría;N;DB;\n01;IVA19;IVA 19%;C;DB;A\n"},
    {"RET", "CPTORETEN;DESCRIPCION\nRF40;Retención en la fuente 4%\n"},
    {"VSV", "CIAUSR;CLAVE;VALOR\n01;Fct:Razon_Social;ASESORES DEL VALLE S.A.S.\n01;Fct:Nit;901.777.123 - 4\n"
            "01;Fct:Direccion;Carrera 5 No. 10 - 20\n01;Fct:Ciudad;Cali - Valle - Colombia\n"
            "01;Fct:Resolucion;18764000077701\n01;Fct:Fecha_Res;01.02.2026\n01;Fct:Num_Desde;FV-1\n"
            "01;Fct:Num_Hasta;FV-9999\n01;Fct:Telefono;\n01;Fct:Fax;\n01;Fct:Razon_Social_Alt;\n01;Fct:Iva_Reg;IVA RÉGIMEN COMÚN\n"},
    {"PERMISOS", "USUARIO;APLICACION;PROCESO\ntester;VTA;VTA51\n"},
    // Payment means of 40 characters, three of them two bytes long in UTF-8.
    {"FCT", "CNSFCT;IDTERCERO;N_FACTURA;F_FACTURA;F_VENCE;OBSERVACIONES;CIUDAD;CONCEPTO;FORMA_PAGO;MEDIO_PAGO\n"
            "1;900123456;FV-1;2026-03-05;2026-04-04;\"Pago a 30 días.\r\nGracias por su compra\";11001;Venta;"
            "Crédito 30 días;Consignación a la cuenta de ahorros 4512\n"
            "2;900123456;FV-2;2026-03-06;;;05001;;;\n"},
    {"FCTI", "CNSFCT;CODIGO;VALOR;NATURALEZA;TASA;CPTORETEN;OMITIR\n1;SERV-1;100000;DB;0;;\n1;IVA19;19000;DB;19;;\n"
             "2;SERV-1;2500.50;DB;0;;\n"},
};

// crear-bd, one importar per table, then the invoices into one PDF.
void company_from_csv(const std::string& source, const test::TempDir& dir) {
    // The database may be a path or a server address; it is handed on as it comes. The ASSERTs
    // leave this function only, so nothing may follow a call to it that relies on its success.
    const auto created = run_process(vta51("crear-bd " + quoted(source)));
    ASSERT_EQ(created.status, 0) << created.err;
    for (const auto& [table, text] : kCompanyFiles) {
        SCOPED_TRACE(table);
        const fs::path csv = dir / (table + ".csv");
        write(csv, text);
        // Each table is a process of its own, so what one import wrote has to be in the database
        // for the next command to find it.
        const auto r = run_process(vta51("importar --bd " + quoted(source) + " " + table + " " + quoted(csv.string())));
        ASSERT_EQ(r.status, 0) << r.err;
        // Each text ends in a newline, so the rows are its newlines less the header: FCTI has 4
        // and gives 3. FCT also has 4, but one of them lies inside a quoted observation, so 4 - 1
        // - 1 = 2. Another value that spans lines needs the same correction.
        const int rows = static_cast<int>(std::count(text.begin(), text.end(), '\n')) - 1 -
                         (table == "FCT" ? 1 : 0);  // one observation spans two lines
        EXPECT_EQ(r.out, "Filas importadas en la tabla " + table + ": " + std::to_string(rows) + ".\n");
        // A good import must leave standard error empty, so a mere warning fails the test as well.
        EXPECT_EQ(r.err, "");
    }
    const fs::path pdf = dir / "facturas.pdf";
    // --todas takes the invoices without naming them; FCT holds two, each expected on a page of
    // its own.
    const auto printed = run_process(vta51("imprimir --bd " + quoted(source) + " --todas --pdf " + quoted(pdf.string())));
    ASSERT_EQ(printed.status, 0) << printed.err;
    EXPECT_NE(printed.out.find("Facturas impresas: 2; páginas: 2."), std::string::npos) << printed.out;
    // -layout keeps what stands on one printed line together in the text, which labels followed by
    // their values, such as the payment terms, need in order to be found as one string.
    const std::string text = run_process("pdftotext -layout " + quoted(pdf.string()) + " -").out;
    // Several of these are not in the files as they stand. 119,000.00 is the sum 100000 + 19000,
    // and 2500.50 gains its thousands comma. Consultoría is looked for in capitals. Medellín is
    // reached through the code 05001, since the customer and the invoice hold only the code.
    // CONTADO is in no file: it is what invoice 2, whose FORMA_PAGO is empty, must show.
    for (const char* shown : {"ASESORES DEL VALLE S.A.S.", "IVA RÉGIMEN COMÚN", "901.777.123 - 4", "Comercial Andes, S.A.S.", "Medellín",
                              "CONSULTORÍA", "100,000.00", "19,000.00", "119,000.00", "19 %", "2,500.50",
                              "Gracias por su compra", "FV-1", "FV-2", "FORMA DE PAGO : Crédito 30 días",
                              "MEDIO DE PAGO : Consignación a la cuenta de ahorros 4512", "FORMA DE PAGO : CONTADO"})
        EXPECT_NE(text.find(shown), std::string::npos) << shown << "\n" << text;
}

TEST(Import, ACompanyFromCsvFilesPrintsItsInvoices) {
    // The folder is declared before the database file is placed in it and outlives every process
    // that uses it.
    const test::TempDir dir;
    company_from_csv((dir / "empresa.db").string(), dir);
}

TEST(Import, ACompanyFromCsvFilesPrintsItsInvoicesFromTheServer) {
    // Missing PostgreSQL programs skip the test, while programs that are there but give no running
    // server fail it, with the start error as the reason.
    if (!test::PgCluster::binaries_found()) GTEST_SKIP() << "PostgreSQL no está instalado";
    test::PgCluster* cluster = test::PgCluster::shared();
    ASSERT_TRUE(cluster) << test::PgCluster::start_error();
    const test::TempDir dir;
    // The server is shared, so the test asks for a database of its own, and rows from other tests
    // cannot enter its counts. The CSV files and the PDF still go to the local folder.
    company_from_csv(cluster->uri(cluster->create_database()), dir);
}

int rows_of(const std::string& source, const std::string& table) {
    // Opened read-only, so counting cannot change what is being counted.
    auto db = test::open_for_test(source, db::OpenMode::read_only);
    EXPECT_TRUE(db);
    // -1 is no possible count, so a database that does not open is not mistaken for an empty
    // table. EXPECT does not return, hence the separate test before the pointer is used.
    if (!db) return -1;
    auto rows = db->query("SELECT count(*) FROM " + table);
    // The step to the first row happens inside this check and must stay ahead of text(0), which
    // reads the current row. The table name is joined into the statement, so pass only names
    // written in the tests.
    EXPECT_TRUE(rows && a_row((*rows)->next())) << db->last_error();
    return rows ? std::stoi(std::string((*rows)->text(0))) : -1;
}

// Each file holds good rows too: none of them is written. The base company
// has CIU 11001 and 05001, PRO 800123, IPF 01/SERV and the identity settings.
TEST(Import, AFaultyFileIsRefusedWholeNamingEachFaultByItsLine) {
    const struct {
        std::string name, table, csv;
        std::vector<std::string> told;
    } cases[] = {
        {"an unknown column", "CIU", "CODIGO;NOMBRE;POBLACION\n76001;Cali;2000000\n",
         {"línea 1: la tabla CIU no tiene la columna «POBLACION»; sus columnas son CODIGO, NOMBRE."}},
        {"a missing column and one named twice", "PRO", "IDTERCERO,RAZONSOCIAL,DV,DIRECCION,TELEFONOS,DV\n9001,A,1,B,2,1\n",
         {"línea 1: la columna DV se nombra dos veces.", "línea 1: falta la columna PRO.CIUDAD."}},
        {"amounts with a decimal comma, thousands or nothing", "FCTI",
         "CNSFCT;CODIGO;VALOR;NATURALEZA;TASA;CPTORETEN;OMITIR\n9;SERV;100;DB;0;;\n9;SERV;12,5;DB;0;;\n"
         "9;SERV;1.000.000;DB;0;;\n9;SERV;;DB;0;;\n9;SERV;1e3;DB;19 %;;\n",
         {"línea 3: el valor «12,5» de la columna FCTI.VALOR no es un número (punto para los decimales, sin separador de "
          "miles).",
          "línea 4: el valor «1.000.000» de la columna FCTI.VALOR no es un número",
          "línea 5: la columna FCTI.VALOR no puede quedar vacía: escriba 0 si no lleva valor.",
          "línea 6: el valor «1e3» de la columna FCTI.VALOR no es un número",
          "línea 6: el valor «19 %» de la columna FCTI.TASA no es un número"}},
        {"dates that do not read", "FCT",
         "CNSFCT;IDTERCERO;N_FACTURA;F_FACTURA;F_VENCE;OBSERVACIONES;CIUDAD;CONCEPTO\n"
         "9;800123;FV-9;2026-03-05;;;11001;\n9;800123;FV-9;05/03/2026;2026-02-30;;11001;\n",
         {"línea 3: el valor «05/03/2026» de la columna FCT.F_FACTURA no es una fecha AAAA-MM-DD.",
          "línea 3: el valor «2026-02-30» de la columna FCT.F_VENCE no es una fecha AAAA-MM-DD."}},
        {"keys too long for the run's fields", "FCT",
         "CNSFCT;IDTERCERO;N_FACTURA;F_FACTURA;F_VENCE;OBSERVACIONES;CIUDAD;CONCEPTO\n"
         "9;900123456789012345678;FV-9;;;;110012;\n" + std::string(64, 'C') + ";800123;FV-9;;;;11001;\n",
         {"línea 2: el valor «900123456789012345678» de la columna FCT.IDTERCERO tiene más de los 20 caracteres de su "
          "campo.",
          "línea 2: el valor «110012» de la columna FCT.CIUDAD tiene más de los 5 caracteres de su campo.",
          "línea 3: El consecutivo «" + std::string(64, 'C') + "» tiene más de 63 caracteres: la cola de facturas no "
          "lo lleva."}},
        {"a key of its own table too long, or with a character Windows-1252 lacks", "PRO",
         "IDTERCERO;RAZONSOCIAL;DV;DIRECCION;CIUDAD;TELEFONOS\n900123456789012345678;A;1;B;11001;2\n9001€;A;1;B;11001;2\n"
         "9002\xE2\x84\x96;A;1;B;11001;2\n",
         {"línea 2: el valor «900123456789012345678» de la columna PRO.IDTERCERO tiene más de los 20 caracteres de su "
          "campo: el módulo no encontraría esta fila.",
          "línea 4: el valor «9002№» de la columna PRO.IDTERCERO lleva caracteres que Windows-1252 no tiene"}},
        {"payment terms longer than the 40 characters the page shows; trailing blanks do not count", "FCT",
         "CNSFCT;IDTERCERO;N_FACTURA;F_FACTURA;F_VENCE;OBSERVACIONES;CIUDAD;CONCEPTO;FORMA_PAGO;MEDIO_PAGO\n"
         "9;800123;FV-9;;;;11001;;Crédito 30 días;Consignación a la cuenta de ahorros 45120\n"
         "9;800123;FV-9;;;;11001;;Crédito a 30 días desde la fecha emisión   ;Efectivo\n"
         "9;800123;FV-9;;;;11001;;Crédito a 30 días desde la fecha de emisión;\n",
         {"línea 2: el valor «Consignación a la cuenta de ahorros 4512…» de la columna FCT.MEDIO_PAGO tiene más de los 40 "
          "caracteres de su campo: la factura lo imprimiría cortado.",
          "línea 4: el valor «Crédito a 30 días desde la fecha de emis…» de la columna FCT.FORMA_PAGO tiene más de los "
          "40 caracteres de su campo: la factura lo imprimiría cortado."}},
        {"keys alike but for trailing blanks, in the file and in the table", "CIU",
         "CODIGO;NOMBRE\n76001;Cali\n76001 ;Cali otra vez\n05001  ;Medellín otra vez\n",
         {"línea 3: la clave «76001» (CIU: CODIGO) ya está en la línea 2; las claves se comparan sin los blancos del "
          "final.",
          "línea 4: la clave «05001» (CIU: CODIGO) ya está en la tabla; las claves se comparan sin los blancos del "
          "final."}},
        {"a setting given twice and a key left blank", "VSV",
         "CIAUSR,CLAVE,VALOR\n01,Rpt:logo,logo.png\n02,Fct:Fax,1\n02,Fct:Fax ,2\n02, ,3\n",
         {"línea 4: la clave «02, Fct:Fax» (VSV: CIAUSR, CLAVE) ya está en la línea 3",
          "línea 5: la columna VSV.CLAVE no puede quedar vacía."}},
        {"a row with more values than the header names", "CIU", "CODIGO,NOMBRE\n76001,Cali\n76002,Cali, Valle\n",
         {"línea 3: tiene 3 valores y el encabezado nombra 2 columnas."}},
        {"a quote that does not close", "CIU", "CODIGO;NOMBRE\n76001;Cali\n76002;\"Cali\n76003;Palmira\n",
         {"línea 3: unas comillas abiertas no se cierran."}},
        {"text that is not UTF-8", "CIU", "CODIGO;NOMBRE\n76001;Cali\n68001;Bucaramanga, Santander (Espa\xF1" "a)\n",
         {"línea 3: no es texto UTF-8."}},
        {"an empty file", "CIU", "", {"está vacío: le falta la línea de encabezado con los nombres de las columnas."}},
        {"a table the module does not read", "CLIENTES", "A\n1\n",
         {"La tabla CLIENTES no es de las que se importan: FCT, FCTI, IPF, PRO, CIU, RET, VSV, PERMISOS."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new company for each case, so its rows and keys are the known base ones. The clash of
        // «05001  » with the table depends on that.
        CompanyDb db;
        const fs::path csv = db.dir / "filas.csv";
        write(csv, c.csv);
        // CLIENTES is the name the command must refuse, so its case counts CIU instead.
        const std::string counted = c.table == "CLIENTES" ? "CIU" : c.table;
        // Taken before the command runs; the base company already has rows, so zero would be the
        // wrong thing to expect afterwards.
        const int before = rows_of(db.path(), counted);
        const auto r = run_process(vta51("importar --bd " + quoted(db.path()) + " " + c.table + " " + quoted(csv.string())));
        // EXPECT and not ASSERT from here on, so one wrong message does not hide the rest of the
        // case.
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        for (const std::string& told : c.told) {
            // A message about a line or about the whole file has the file's path put in front:
            // «línea 3: …» becomes «filas.csv, línea 3: …» with the full path, and «está vacío…»
            // follows the path after a blank. Others, like the refused table name, stand alone.
            const std::string line = told.starts_with("línea") ? csv.string() + ", " + told
                                     : told.starts_with("está")  ? csv.string() + " " + told
                                                                 : told;
            // Searched for as a part of the output, so a case may give just the beginning of a
            // long message.
            EXPECT_NE(r.err.find("vta51: " + line), std::string::npos) << line << "\n" << r.err;
        }
        // Each fault once, then that nothing was written.
        EXPECT_EQ(static_cast<std::size_t>(std::count(r.err.begin(), r.err.end(), '\n')), c.told.size() + 1) << r.err;
        EXPECT_TRUE(r.err.ends_with("vta51: No se importó ninguna fila.\n")) << r.err;
        // Many of the files have a good row ahead of the faulty one, such as 76001;Cali. An
        // unchanged count shows that such a row was not kept either.
        EXPECT_EQ(rows_of(db.path(), counted), before);
    }
}

}  // namespace
}  // namespace vta
