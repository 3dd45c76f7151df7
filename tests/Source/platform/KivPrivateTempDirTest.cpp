/*
 * Checks that KivPrivateTempDir makes a directory closed to group and others, and that it is gone
 * once the object is destroyed.
 */
#include "KivPrivateTempDir.h"

#include <QFileInfo>

#include <gtest/gtest.h>

TEST(PrivateTempDir, IsTheUsersOwnAndGoesAway) {
    QString path;
    {
        KivPrivateTempDir directory;
        ASSERT_TRUE(directory.isValid());
        path = directory.path();
        const QFileInfo info(path);
        EXPECT_TRUE(info.isDir());
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                          QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
        EXPECT_EQ(info.permissions() & others, QFile::Permissions()) << "group or others can enter";
        EXPECT_NE(path, KivPrivateTempDir().path()) << "two directories share a name";
        EXPECT_EQ(directory.filePath(QStringLiteral("user_big")),
                  path + QStringLiteral("/user_big"));
        // Names made of dots or holding a slash could lead to the directory itself or out of it,
        // so filePath answers them with an empty string.
        for (const char* unsafe : {"", ".", "..", "../x", "a/b"})
            EXPECT_TRUE(directory.filePath(QString::fromLatin1(unsafe)).isEmpty()) << unsafe;
    }
    EXPECT_FALSE(QFileInfo::exists(path));
}
