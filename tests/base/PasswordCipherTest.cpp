#include <gtest/gtest.h>

#include "platform/Exceptions.h"
#include "base/PasswordCipher.h"

namespace stilbrook {
namespace {

TEST(PasswordCipherTest, RoundTripsThroughUpperCaseHexOfWholeBlocks) {
    TPasswordCipher cipher("key text");
    for (const std::string text : {"", "a", "secret!", "exactly8", "nine char", "pässwörd €"}) {
        std::string hex = cipher.Encipher(text);
        EXPECT_EQ(hex.size() % 16, 0u) << text;
        EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos) << hex;
        EXPECT_EQ(cipher.Decipher(hex), text);
    }
    EXPECT_EQ(cipher.Encipher("exactly8").size(), 16u);
    EXPECT_EQ(cipher.Encipher("nine char").size(), 32u);
}

TEST(PasswordCipherTest, TheKeyTextDecides) {
    std::string hex = TPasswordCipher("one").Encipher("secret");
    EXPECT_NE(hex, TPasswordCipher("two").Encipher("secret"));
    EXPECT_NE(TPasswordCipher("two").Decipher(hex), "secret");
    EXPECT_EQ(TPasswordCipher().Encipher("secret"), TPasswordCipher("Veltrane Stilbrook").Encipher("secret"))
        << "without config.ini the built-in key text is used";
}

TEST(PasswordCipherTest, MalformedInputIsRefusedWithTheFixedMessages) {
    TPasswordCipher cipher("key");
    auto messageOf = [](auto call) {
        try {
            call();
        } catch (const EStilbrook& error) {
            return std::string(error.what());
        }
        return std::string("no exception");
    };
    EXPECT_EQ(messageOf([&] { cipher.Decipher("0123456789ABCDEZ"); }), "Error: not a Hex String");
    EXPECT_EQ(messageOf([&] { cipher.Decipher("ABC"); }), "Error: not a Hex String");
    EXPECT_EQ(messageOf([&] { cipher.Encipher(std::string("abc\0", 4)); }),
              "Error: the last char is NULL char.");
}

}  // namespace
}  // namespace stilbrook
