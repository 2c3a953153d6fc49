// A save ended at every step, as a crash or a power cut ends it: a child process (crash_save) runs the
// game's own save and is ended at once just before each call that changes the disk, and the folder is
// looked at (crash_cases.h). Whatever the step, the collection is whole, old or new, under its own name or
// under one of the game's hidden names beside it; where a save replaces the file by name, the name holds the
// old or the new bytes. What a crash leaves beside a collection is only ever the game's own hidden files.
#include "crash_cases.h"

namespace {

namespace fs = std::filesystem;

// What stands at the collection's name before the save.
enum class Before { Nothing, File, FileWithASecondName };

class SaveCrash : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(folder.path().empty());
        ASSERT_FALSE(sources.path().empty());
        kitWriteFile(sources.file("uj.txt"), newBytes);
    }

    // The folder as a case has it before the save: the old file (and its second name), nothing else.
    void prepare(Before before, const std::string &old) const {
        std::error_code ignored;
        for (const fs::directory_entry &entry : fs::directory_iterator(fs::u8path(folder.path()))) {
            fs::remove(entry.path(), ignored);
        }
        if (before != Before::Nothing) {
            kitWriteFile(file, old);
        }
        if (before == Before::FileWithASecondName) {
            fs::create_hard_link(fs::u8path(file), fs::u8path(folder.file("masik-nev.txt")), ignored);
        }
    }

    KitFolder folder{"crash"};
    KitFolder sources{"crash-source"};
    const std::string file = folder.file("palyak.txt");
    const std::string newBytes = crash::collectionText(300, "Új");
};

TEST_F(SaveCrash, AtEveryStepTheCollectionIsWholeOldOrNew) {
    struct Case {
        const char *what;
        Before before;
        bool bigOld;     // the old contents larger than the new ones: a rewrite cuts the file
        bool refuseMove; // the move that puts the new file in place is refused: the file is rewritten in place
    } cases[] = {
        {"a new file", Before::Nothing, false, false},
        {"a new file put in place", Before::File, false, false},
        {"a new file put in place of a larger one", Before::File, true, false},
        {"the move refused: rewritten in place beside the new file", Before::File, false, true},
        {"a second name: rewritten in place, growing", Before::FileWithASecondName, false, false},
        {"a second name: rewritten in place, shrinking", Before::FileWithASecondName, true, false},
    };
    for (const Case &c : cases) {
        std::string old = crash::collectionText(c.bigOld ? 600 : 3, "Régi");
        crash::Save save;
        save.folder = folder.path();
        save.names = {"palyak.txt"};
        if (c.before == Before::FileWithASecondName) {
            save.names.push_back("masik-nev.txt");
        }
        save.contents = sources.file("uj.txt");
        save.old = c.before == Before::Nothing ? crash::NO_FILE : old;
        save.now = newBytes;
        save.byName = c.before != Before::FileWithASecondName && !c.refuseMove;
        save.prepare = [this, &c, &old] { prepare(c.before, old); };
        long failStep = 0;
        if (c.refuseMove) {
            // The move is the last counted step of a save that goes through.
            save.prepare();
            long before = platformSteps();
            EXPECT_TRUE(platformReplaceFile(file.c_str(), newBytes.data(), newBytes.size()));
            failStep = platformSteps() - before;
        }
        save.controls = {std::to_string(failStep)};
        std::vector<std::string> changes = crash::changesOf(save, [&] {
            platformFailStepAt(failStep);
            bool saved = platformReplaceFile(file.c_str(), newBytes.data(), newBytes.size());
            platformFailStepAt(0);
            return saved;
        });
        crash::endAtEveryChange(save, changes, c.what);
    }
}

} // namespace
