// SPDX-License-Identifier: Apache-2.0
#include "platform/files/whole_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/test_env.h"

namespace vta {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

Result<void> written(WholeFile& file, const fs::path& name, const std::string& bytes) {
    Result<void> r = file.create(name.string());
    if (r) r = file.write(bytes.data(), bytes.size());
    if (r) r = file.finish();
    return r;
}

TEST(WholeFile, TheDestinationChangesOnlyWhenTheFileIsPutInPlace) {
    test::TempDir dir;
    std::ofstream(dir / "lista.wkr") << "anterior";
    {
        WholeFile file;
        ASSERT_TRUE(written(file, dir / "lista.wkr", "nueva"));
        // The bytes wait under a hidden name of the same folder.
        EXPECT_EQ(test::read_file(dir / "lista.wkr"), "anterior");
        EXPECT_EQ(names_in(dir.path()).size(), 2u);
    }
    // Dropped without being put in place: nothing is left of it.
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"lista.wkr"});
    EXPECT_EQ(test::read_file(dir / "lista.wkr"), "anterior");

    WholeFile file;
    ASSERT_TRUE(written(file, dir / "lista.wkr", "nueva"));
    ASSERT_TRUE(put_in_place({&file, 1}));
    EXPECT_EQ(test::read_file(dir / "lista.wkr"), "nueva");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"lista.wkr"});
}

TEST(WholeFile, ASetIsPutInPlaceWholeOrNotAtAll) {
    test::TempDir dir;
    std::ofstream(dir / "fac001.wmf") << "copia anterior";
    std::vector<WholeFile> files(3);
    ASSERT_TRUE(written(files[0], dir / "fac001.wmf", "uno"));
    ASSERT_TRUE(written(files[1], dir / "fac002.wmf", "dos"));
    ASSERT_TRUE(written(files[2], dir / "fac.wkr", "lista"));
    // Between the writing and the renaming, one name became a folder.
    fs::create_directory(dir / "fac002.wmf");

    const Result<void> placed = put_in_place(files);
    EXPECT_FALSE(placed);
    EXPECT_EQ(placed.error().message, "El destino " + (dir / "fac002.wmf").string() + " es una carpeta, no un archivo: no se reemplaza.");
    EXPECT_EQ(test::read_file(dir / "fac001.wmf"), "copia anterior");
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"fac001.wmf", "fac002.wmf"}));
}

TEST(WholeFile, AWriteThatFailsNamesTheFileAndTheReason) {
    test::TempDir dir;
    WholeFile file;
    // A folder that does not exist: the temporary file cannot be made.
    const Result<void> made = file.create((dir / "no-existe" / "f.pdf").string());
    EXPECT_FALSE(made);
    EXPECT_EQ(made.error().message, "No se pudo crear un archivo temporal para " + (dir / "no-existe" / "f.pdf").string() +
                                ": no existe el archivo o su carpeta.");
    WholeFile copy;
    const Result<void> copied = copy.create_copy((dir / "copia.wmf").string(), (dir / "falta.wmf").string());
    EXPECT_EQ(copied.error().message,
              "No se pudo leer el archivo " + (dir / "falta.wmf").string() + ": no existe el archivo o su carpeta.");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{});
    // A refused access is named as what was tried (the superuser is never refused, so directly).
    EXPECT_EQ(system_error("No se pudo leer el archivo x", "x", EACCES, Attempt::read).message,
              "No se pudo leer el archivo x: no hay permiso para leerlo.");
    EXPECT_EQ(system_error("No se pudo escribir el archivo x", "x", EACCES).message,
              "No se pudo escribir el archivo x: no hay permiso para escribir allí.");
}

// A copy beside its source is a second name of it; from another file system
// (shared memory, when it is one) the bytes are copied. Either way the copy
// waits hidden, replaces the earlier file whole and outlives its source.
TEST(WholeFile, ACopyHasItsSourcesBytesFromThisOrAnotherFileSystem) {
    test::TempDir dir;
    std::vector<fs::path> sources{dir / "pagina0001.wmf"};
    if (fs::is_directory("/dev/shm")) sources.push_back(fs::path("/dev/shm") / ("vta51-copia-" + dir.path().filename().string()));
    for (const fs::path& source : sources) {
        SCOPED_TRACE(source.string());
        const std::string bytes(70000, '\x5a');
        std::ofstream(source, std::ios::binary) << bytes << source.string();
        std::ofstream(dir / "fac001.wmf") << "copia anterior";
        WholeFile copy;
        ASSERT_TRUE(copy.create_copy((dir / "fac001.wmf").string(), source.string()));
        EXPECT_EQ(test::read_file(dir / "fac001.wmf"), "copia anterior");
        ASSERT_TRUE(put_in_place({&copy, 1}));
        fs::remove(source);
        EXPECT_EQ(test::read_file(dir / "fac001.wmf"), bytes + source.string());
        EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"fac001.wmf"});
    }
}

}  // namespace
}  // namespace vta

namespace vta {
namespace {

TEST(WholeFileSet, KeepsItsMembersHiddenUntilPutInPlaceAndRemovesThemWhenDropped) {
    test::TempDir dir;
    std::ofstream(dir / "pagina.wmf") << "página";
    {
        WholeFileSet set;
        ASSERT_TRUE(set.add_copy((dir / "fac001.wmf").string(), (dir / "pagina.wmf").string()));
        ASSERT_TRUE(set.add_copy((dir / "fac002.wmf").string(), (dir / "pagina.wmf").string()));
        WholeFile unfinished;
        ASSERT_TRUE(unfinished.create((dir / "fac.wkr").string()));
        const Result<void> added = set.add(unfinished);
        ASSERT_FALSE(added);
        EXPECT_EQ(added.error().message.rfind("No se terminó de escribir el archivo " + (dir / "fac.wkr").string(), 0), 0u);
        EXPECT_EQ(set.size(), 2u);
        EXPECT_EQ(set.name(1), (dir / "fac002.wmf").string());
        EXPECT_EQ(names_in(dir.path()).size(), 3u);
    }
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"pagina.wmf"});

    WholeFileSet set;
    ASSERT_TRUE(set.add_copy((dir / "fac001.wmf").string(), (dir / "pagina.wmf").string()));
    ASSERT_TRUE(set.put_in_place());
    EXPECT_EQ(set.size(), 0u);
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"fac001.wmf", "pagina.wmf"}));
    EXPECT_EQ(test::read_file(dir / "fac001.wmf"), "página");
}

}  // namespace
}  // namespace vta
