#include <gtest/gtest.h>

#include <vector>

#include "shared/text_cipher.h"

namespace {

const std::string kKey = "rnw2046@zks61738092rnw2046";

// Vectors worked out once from the cipher's definition (key schedule with the
// extra 1, output index 1, 3, 5 ...); they pin the exact byte stream.
TEST(TextCipher, KnownVectors) {
  struct Case {
    std::string plain, key, cipher;
  } cases[] = {
      {"abc", kKey, "EF,78,67,"},
      {"住院号", kKey, "59,BB,D0,61,89,FF,"},  // two bytes per character in code page 936
      {"127.0.0.1", kKey, "BF,28,33,F5,03,14,E2,43,BF,"},
      {"hello", "密钥", "2E,E4,08,17,D8,"},  // a Chinese key, byte by byte
      {"a", "", "70,"},
      {"a", std::string(256, '\0'), "70,"},  // an empty key is 256 zero bytes
      // Output bytes 0xAB, 0x05 and 0x00: upper case, always two digits.
      {"%xxx6:xxxxxx", kKey, "AB,62,7C,A3,05,00,AA,15,F6,59,A2,07,"},
      {"", kKey, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(vx::EncryptText(c.plain, c.key), c.cipher) << c.plain;
    std::string cipher = c.cipher;
    EXPECT_EQ(vx::DecryptText(cipher, c.key), c.plain) << c.plain;
  }
}

TEST(TextCipher, TheOutputIndexWrapsAfter128Bytes) {
  // Byte 129 uses index 1 again, on a state that has moved on.
  const std::string expected =
      "CF,5B,45,9A,72,7B,93,2C,CF,60,9B,3E,D8,28,E5,9C,DA,B6,EA,71,DA,D3,9D,07,EE,1F,D5,DC,CF,E5,CE,"
      "94,05,8E,19,0F,52,52,D5,4C,31,1F,CA,1C,8D,5C,A4,22,26,BA,5E,6E,7B,10,B9,4F,D3,0A,8B,13,F0,03,"
      "E3,40,24,85,61,F2,E2,01,E7,5A,D7,E5,E6,4B,98,8E,25,D8,6F,DC,67,60,1E,A7,0B,95,35,CF,FC,21,6E,"
      "3B,95,33,70,88,C5,B3,2A,4F,9F,F2,7F,A8,FF,7B,89,C5,7C,C7,2A,4E,25,20,91,78,B3,D2,B2,62,C9,ED,"
      "AF,56,5A,88,D7,03,";
  EXPECT_EQ(vx::EncryptText(std::string(130, 'A'), kKey), expected);
}

TEST(TextCipher, RoundTripsAndAcceptsCommasOrNot) {
  const std::vector<std::string> plains = {"DRIVER={SQLite3};Database=/opt/his/data/his.db;Timeout=5000;",
                                           "维斯拓医院信息系统（住院）", "2026-12-12 10:00:00",
                                           std::string(300, 'z'), "x"};
  const std::vector<std::string> keys = {kKey, "", "密钥abc", std::string(300, 'k')};
  for (const std::string& plain : plains) {
    for (const std::string& key : keys) {
      std::optional<std::string> cipher = vx::EncryptText(plain, key);
      ASSERT_TRUE(cipher.has_value());
      std::string withCommas = *cipher;
      std::string digitsOnly;
      for (char ch : *cipher)
        if (ch != ',') digitsOnly += ch;
      EXPECT_EQ(vx::DecryptText(withCommas, key), plain);
      EXPECT_EQ(withCommas, digitsOnly);  // the caller's variable loses its commas
      EXPECT_EQ(vx::DecryptText(withCommas, key), plain);  // and reads the same again
      EXPECT_EQ(vx::DecryptText(digitsOnly, key), plain);
    }
  }
}

TEST(TextCipher, RefusesWhatCodePage936CannotWrite) {
  EXPECT_FALSE(vx::EncryptText("smile \xF0\x9F\x98\x80", kKey).has_value());
  EXPECT_FALSE(vx::EncryptText("abc", "key \xF0\x9F\x98\x80").has_value());
  EXPECT_FALSE(vx::EncryptText("\xFF", kKey).has_value());
}

TEST(TextCipher, MalformedCipherTextDecodesWithoutFailing) {
  // Odd length: the last piece is one digit. Pieces that are not hexadecimal
  // give the number of their hexadecimal start ("G1" -> 0, "1G" -> 1).
  struct Case {
    std::string input, sameAs;
  } cases[] = {
      {"EF,78,6", "EF,78,06,"},
      {"EF,G8,67,", "EF,00,67,"},
      {"EF,7G,67,", "EF,07,67,"},
      {"ef,78,67,", "EF,78,67,"},
      {",,,", ""},
      {"EF 78", "EF,00,08,"},  // " 7" reads as 0, "8" as 8
  };
  for (const Case& c : cases) {
    std::string a = c.input, b = c.sameAs;
    EXPECT_EQ(vx::DecryptText(a, kKey), vx::DecryptText(b, kKey)) << c.input;
  }
  std::string lowercase = "ef,78,67,";
  EXPECT_EQ(vx::DecryptText(lowercase, kKey), "abc");

  // The plain text ends at the first zero byte: 0x8E is the first key byte.
  std::string zeroFirst = "8E,78,67,";
  EXPECT_EQ(vx::DecryptText(zeroFirst, kKey), "");
  std::string zeroSecond = "EF,1A,67,";
  EXPECT_EQ(vx::DecryptText(zeroSecond, kKey), "a");
}

TEST(TextCipher, HexHelpers) {
  struct {
    int value;
    const char* hex;
  } toHex[] = {{0, "0"}, {5, "5"}, {171, "AB"}, {255, "FF"}, {4096, "1000"}, {-1, "FFFFFFFF"}};
  for (const auto& c : toHex) EXPECT_EQ(vx::ByteToHex(c.value), c.hex) << c.value;

  struct {
    const char* hex;
    int value;
  } fromHex[] = {{"AB", 171}, {"ab", 171}, {"05", 5}, {"5", 5}, {"", 0},   {"G1", 0},
                 {"1G", 1},   {" 5", 0},   {"-5", 0}, {"0x5", 0}, {"7FFFFFFF", 0x7FFFFFFF}};
  for (const auto& c : fromHex) EXPECT_EQ(vx::HexToInt(c.hex), c.value) << c.hex;
}

}  // namespace
