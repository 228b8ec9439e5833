/*
 * Tests ReadSecretFile, which returns a key file's contents only after checking its type, mode,
 * owner and size, and otherwise throws OSException with the reason. Write overwrites the same
 * "key" file in the temporary directory with given bytes and mode, and Refusal returns the
 * exception text, or "read" when nothing was thrown.
 */
#include "krn/osdep/osexception.h"
#include "krn/osdep/secretfile.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

namespace {

using cv::krn::osdep::OSException;
using cv::krn::osdep::ReadSecretFile;

constexpr uid_t kNobody = 65534;

class SecretFile : public ::testing::Test
{
protected:
    std::string Write(const std::string &bytes, mode_t mode = 0600)
    {
        const std::string file = m_dir.file("key").string();
        // Truncating reuses the one path, which is why later messages can quote file from the
        // first Write.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
        EXPECT_EQ(::chmod(file.c_str(), mode), 0);
        return file;
    }
    static std::string Refusal(const std::string &file)
    {
        try {
            ReadSecretFile(file);
        } catch (const OSException &refused) {
            return refused.what();
        }
        return "read";
    }

    testsupport::TempDir m_dir;
};

TEST_F(SecretFile, APrivateFileGivesItsKeyWithoutTheLineEnd)
{
    EXPECT_EQ(ReadSecretFile(Write("s3cret\n")), "s3cret");
    // A CRLF ending is stripped too, and read-only 0400 is accepted.
    EXPECT_EQ(ReadSecretFile(Write("s3cret\r\n", 0400)), "s3cret");
    // Only one line end goes: "two words \n\n" gives "two words \n", trailing space kept.
    EXPECT_EQ(ReadSecretFile(Write("two words \n\n")), "two words \n") << "one line end only";
    // 4096 bytes is still accepted; the 5000-byte file below is refused.
    EXPECT_EQ(ReadSecretFile(Write(std::string(4096, 'k'))).size(), 4096u);
}

TEST_F(SecretFile, WhatOthersMayReadOrWhatHoldsNoKeyIsRefusedWithTheReason)
{
    std::string file = Write("s3cret\n", 0640);
    EXPECT_EQ(Refusal(file), "the key file \"" + file +
                                 "\" may be read or changed by others (mode 0640); only its owner may read it "
                                 "(chmod 600)");
    // Any group or other permission is refused, even write-only for others as in 0602.
    EXPECT_NE(Refusal(Write("s3cret", 0602)).find("(mode 0602)"), std::string::npos);
    // After its line end is stripped nothing remains, so it holds no key.
    EXPECT_EQ(Refusal(Write("\n")), "the key file \"" + file + "\" holds no key");
    EXPECT_EQ(Refusal(Write(std::string(5000, 'k'))), "the key file \"" + file + "\" holds more than 4096 bytes");
    EXPECT_EQ(Refusal(m_dir.path().string()), "the key file \"" + m_dir.path().string() + "\" is not a plain file");
    ASSERT_EQ(::mkfifo(m_dir.file("pipe").c_str(), 0600), 0);
    // A FIFO is refused at once instead of blocking on its open.
    EXPECT_EQ(Refusal(m_dir.file("pipe").string()),
              "the key file \"" + m_dir.file("pipe").string() + "\" is not a plain file")
        << "refused, not waited for";
    EXPECT_EQ(Refusal(m_dir.file("missing").string()),
              "the key file \"" + m_dir.file("missing").string() + "\" cannot be opened: No such file or directory");
}

TEST_F(SecretFile, AFileOfAnotherUserIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another user";
    const std::string file = Write("s3cret\n");
    ASSERT_EQ(::chown(file.c_str(), kNobody, kNobody), 0);
    // Unlike the folder checks, root is not offered as an acceptable owner of a key file.
    EXPECT_EQ(Refusal(file), "the key file \"" + file + "\" belongs to user 65534 (mode 0600), not to this user (0)");
}

} // namespace
