/*
 * Writes small language files into a temporary directory and checks which text comes back for a
 * number. The chosen language is asked first, then the default one, read from "russian", and a
 * number found in neither gives an empty string. The last tests use the built-in languages and the
 * index of names, and need no directory.
 */
#include "KivLanguage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class LanguageFiles : public ::testing::Test {
  protected:
    void write(const QString& name, const QByteArray& contents) {
        // The name may contain a subdirectory, which must already exist.
        QFile file(dir_.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }
    QString directory() const { return dir_.path(); }

    QTemporaryDir dir_;
};

TEST_F(LanguageFiles, ChosenLanguageFallsBackToDefaultPerNumber) {
    // Each line is a number, a tab and the text. "English" finds the file "english", so case does
    // not matter. Number 5 exists only in the default file and is taken from there.
    write("russian", "0001\tОК\n0002\tОтмена\n0005\tтолько по-русски\n");
    write("english", "0001\tOK\n0002\tCancel\n0009\t\xff\xfe broken\n");
    KivLanguage language("English", directory());
    ASSERT_TRUE(language.hasChosenLanguage());
    EXPECT_EQ(language.string(1), "OK");
    EXPECT_EQ(language.string(5), QString::fromUtf8("только по-русски"));
    EXPECT_EQ(language.string(9), "") << "invalid UTF-8 is never shown";
    EXPECT_EQ(language.string(3), "");
    EXPECT_EQ(language.string(-1), "");
    EXPECT_EQ(language.string(70000), "");
}

TEST_F(LanguageFiles, MissingChosenLanguageLeavesTheDefault) {
    write("russian", "0001\tОК\n");
    KivLanguage language("kazakh", directory());
    EXPECT_FALSE(language.hasChosenLanguage());
    EXPECT_EQ(language.string(1), QString::fromUtf8("ОК"));
}

TEST_F(LanguageFiles, NamesThatLeaveTheDirectoryAreRefused) {
    write("russian", "0001\tОК\n");
    QDir(directory()).mkdir("sub");
    // The file really exists, so the refusal comes from the slash in the name.
    write("sub/english", "0001\tOK\n");
    EXPECT_FALSE(KivLanguage("sub/english", directory()).hasChosenLanguage());
    EXPECT_FALSE(KivLanguage("../english", directory()).hasChosenLanguage());
}

TEST_F(LanguageFiles, NoDefaultLanguageGivesEmptyTexts) {
    KivLanguage language({}, directory());
    EXPECT_FALSE(language.hasDefaultLanguage());
    EXPECT_EQ(language.string(1), "");
    EXPECT_EQ(language.format(1, {"x"}), "");
}

TEST_F(LanguageFiles, FormatFillsServerValuesAsText) {
    write("russian", "0491\tRemove %@ from your contact list?\n0492\t%2$@ / %1$@\n");
    KivLanguage language({}, directory());
    // Inserted values are not scanned again: "%s%n%x" stays literal. With %2$@ the second value
    // comes first.
    EXPECT_EQ(language.format(491, {"%s%n%x"}), "Remove %s%n%x from your contact list?");
    EXPECT_EQ(language.format(492, {"%@", "%d"}), "%d / %@");
}

TEST(LanguageBuiltIn, BothShippedLanguagesLoad) {
    KivLanguage russian;
    KivLanguage english(KivLanguage::nameForIndex(1));
    ASSERT_TRUE(russian.hasDefaultLanguage());
    ASSERT_TRUE(english.hasChosenLanguage());
    EXPECT_EQ(english.string(2), "Cancel");
    EXPECT_EQ(russian.string(2), QString::fromUtf8("Отмена"));
}

TEST(LanguageIndex, NamesTheFiveLanguages) {
    EXPECT_EQ(KivLanguage::nameForIndex(0), "russian");
    EXPECT_EQ(KivLanguage::nameForIndex(2), "ucraine");
    EXPECT_EQ(KivLanguage::nameForIndex(4), "kazakh");
    // Valid indexes are 0 to 4; others give an empty name.
    EXPECT_EQ(KivLanguage::nameForIndex(5), "");
    EXPECT_EQ(KivLanguage::nameForIndex(-1), "");
}

}  // namespace
