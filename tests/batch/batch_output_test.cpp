// The batch's output as a spreadsheet or a JSON reader takes it: every
// number reads back as the Single it was, every input as it was given.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "batch/batch_columns.h"
#include "batch/batch_output.h"
#include "batch/batch_row.h"
#include "batch/csv_reader.h"
#include "batch_fixture.h"

using namespace vhf;

namespace {

std::uint32_t bits_of(Single s) {
  std::uint32_t b;
  std::memcpy(&b, &s, sizeof b);
  return b;
}

// The whole output of a header and its rows, written through a memory file.
std::string output_of(const std::string& input, BatchFormat format, bool km = false, char delimiter = ',') {
  CsvReader reader;
  reader.fd = memory_file(input);
  reader.delimiter = delimiter;
  CsvRecord record;
  BatchLayout layout;
  std::string complaint;
  EXPECT_TRUE(read_record(reader, record));
  EXPECT_TRUE(read_layout(record, {}, layout, complaint)) << complaint;
  BatchOutput out{memory_file(""), format, km, delimiter, {}, 0};
  write_header(out, layout);
  while (read_record(reader, record)) write_row(out, layout, record, run_row(layout, record));
  EXPECT_TRUE(flush_output(out));
  const std::string all = file_contents(out.fd);
  close(out.fd);
  close(reader.fd);
  return all;
}

const std::string header =
    "_site,frequency_mhz,higher_ft,lower_ft,power_w,tx_gain_dbi,tx_line_loss_db,tx_extra_loss_db,"
    "rx_gain_dbi,rx_line_loss_db,rx_extra_loss_db,required_uv\n";
const std::string inputs_out =
    "_site,frequency_mhz,higher_ft,lower_ft,power_w,tx_gain_dbi,tx_line_loss_db,tx_extra_loss_db,"
    "rx_gain_dbi,rx_line_loss_db,rx_extra_loss_db,required_uv,";
const std::string results_out =
    "antennas,allowable_loss_db,sigma_db,range_mi_50,range_mi_75,range_mi_90,range_mi_95,range_mi_99,"
    "range_mi_99_9,limit_50,limit_75,limit_90,limit_95,limit_99,limit_99_9,error\n";

}  // namespace

TEST(BatchNumbers, ShortestTextThatReadsBackAsTheSameSingle) {
  const struct {
    Single value;
    const char* text;
  } cases[] = {
      {115.33F, "115.33"},       {8.68321991F, "8.68322"}, {169.0103F, "169.0103"}, {0.0F, "0"},
      {-0.0F, "-0"},             {1E20F, "1e+20"},         {3.40282347E38F, "3.4028235e+38"},
      {1E-45F, "1e-45"},         {0.0001F, "1e-04"},       {0.09F, "0.09"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(single_text(c.value), c.text);
    EXPECT_EQ(bits_of(std::strtof(single_text(c.value).c_str(), nullptr)), bits_of(c.value)) << c.text;
  }
}

// The Single in miles times 1.609344 in binary64, to three decimals.  Above
// 2^48 km a binary64 is a whole number of sixteenths, and an odd number of
// them lies exactly halfway between two thousandths: it goes to the even
// one.
TEST(BatchNumbers, KilometresToThreeDecimalsTiesToEven) {
  const struct {
    const char* miles;
    const char* km;
  } cases[] = {
      {"115.330002", "185.606"},
      {"0", "0.000"},
      {"0.0399999991", "0.064"},
      {"1.75000053e+14", "281635285437266.312"},  // ...266.3125 exactly
      {"1.7500007e+14", "281635312437578.188"},   // ...578.1875 exactly
      {"3.40282347e+38", "547631352868636588325131052597125316608.000"},
  };
  for (const auto& c : cases) EXPECT_EQ(km_text(std::strtof(c.miles, nullptr)), c.km) << c.miles;
}

TEST(BatchOutput, CsvHeaderAndRows) {
  const std::string out = output_of(header +
                                        "hill,150,100,50,100,6,2,1,6,2,1,0.5\n"
                                        "\"a, \"\"b\"\"\",150,100,50,abc,6,2,1,6,2,1,0.5\n",
                                    BatchFormat::Csv);
  EXPECT_EQ(out, inputs_out + results_out +
                     "hill,150,100,50,100,6,2,1,6,2,1,0.5,both-higher,169.0103,8.68322,115.33,88.49,61.13,50.55,"
                     "36.53,25.11,fourth-power,fourth-power,fourth-power,fourth-power,fourth-power,fourth-power,\n"
                     "\"a, \"\"b\"\"\",150,100,50,abc,6,2,1,6,2,1,0.5,,,,,,,,,,,,,,,,"
                     "\"not a number in power_w: \"\"abc\"\"\"\n");
}

// A row that faults at its first range keeps the antenna case, the
// allowable loss and the location variability.
TEST(BatchOutput, JsonLinesWithNullForWhatARowDidNotReach) {
  const std::string out =
      output_of("frequency_mhz,higher_ft,lower_ft,power_w,tx_gain_dbi,tx_line_loss_db,tx_extra_loss_db,"
                "rx_gain_dbi,rx_line_loss_db,rx_extra_loss_db,required_uv,_note\n"
                "150,100,50,100,1E37,2,1,6,2,1,0.5,\"tab\there \\ \"\"q\"\" \x01 caf\xC3\xA9 \xFF\"\n",
                BatchFormat::Json, true);
  EXPECT_EQ(out,
            "{\"frequency_mhz\":\"150\",\"higher_ft\":\"100\",\"lower_ft\":\"50\",\"power_w\":\"100\","
            "\"tx_gain_dbi\":\"1E37\",\"tx_line_loss_db\":\"2\",\"tx_extra_loss_db\":\"1\",\"rx_gain_dbi\":\"6\","
            "\"rx_line_loss_db\":\"2\",\"rx_extra_loss_db\":\"1\",\"required_uv\":\"0.5\","
            "\"_note\":\"tab\\there \\\\ \\\"q\\\" \\u0001 caf\xC3\xA9 \\ufffd\","
            "\"antennas\":\"both-higher\",\"allowable_loss_db\":1e+37,\"sigma_db\":8.68322,"
            "\"range_mi_50\":null,\"range_mi_75\":null,\"range_mi_90\":null,\"range_mi_95\":null,"
            "\"range_mi_99\":null,\"range_mi_99_9\":null,"
            "\"range_km_50\":null,\"range_km_75\":null,\"range_km_90\":null,\"range_km_95\":null,"
            "\"range_km_99\":null,\"range_km_99_9\":null,"
            "\"limit_50\":null,\"limit_75\":null,\"limit_90\":null,\"limit_95\":null,\"limit_99\":null,"
            "\"limit_99_9\":null,\"error\":\"overflow (6) at 404: range beyond single precision\"}\n");
}

// A cell carried into JSON Lines: every byte below 0x20 escaped, and a
// byte that starts no well-formed UTF-8 sequence (a lone continuation, an
// overlong form, a surrogate, a code point past U+10FFFF, a cut sequence)
// one U+FFFD each, so that a strict reader takes the line.
TEST(BatchOutput, JsonStringsEscapeControlBytesAndMendWhatIsNotUtf8) {
  struct Case {
    std::string cell;
    std::string json;
  };
  std::vector<Case> cases;
  const char* const hex = "0123456789abcdef";
  for (int b = 0; b < 0x20; ++b) {
    std::string escaped = std::string("\\u00") + hex[b >> 4] + hex[b & 15];
    if (b == '\t') escaped = "\\t";
    if (b == '\n') escaped = "\\n";
    if (b == '\r') escaped = "\\r";
    cases.push_back({"a" + std::string(1, static_cast<char>(b)) + "b", "\"a" + escaped + "b\""});
  }
  const std::string fffd = "\\ufffd";
  const Case utf8_cases[] = {
      {"\x7f ~", "\"\x7f ~\""},                                         // DEL needs no escape
      {"\xC2\x80 \xDF\xBF", "\"\xC2\x80 \xDF\xBF\""},                     // two bytes, both ends
      {"\xE0\xA0\x80 \xED\x9F\xBF \xEE\x80\x80 \xEF\xBF\xBF",              // three bytes, around the surrogates
       "\"\xE0\xA0\x80 \xED\x9F\xBF \xEE\x80\x80 \xEF\xBF\xBF\""},
      {"\xF0\x90\x80\x80 \xF4\x8F\xBF\xBF", "\"\xF0\x90\x80\x80 \xF4\x8F\xBF\xBF\""},  // four bytes
      {"\xED\xA0\x80", "\"" + fffd + fffd + fffd + "\""},                     // the first surrogate
      {"\xED\xBF\xBF", "\"" + fffd + fffd + fffd + "\""},                     // the last
      {"\xC0\x80", "\"" + fffd + fffd + "\""},                               // overlong NUL
      {"\xC1\xBF", "\"" + fffd + fffd + "\""},
      {"\xE0\x9F\xBF", "\"" + fffd + fffd + fffd + "\""},                     // overlong three
      {"\xF0\x8F\xBF\xBF", "\"" + fffd + fffd + fffd + fffd + "\""},           // overlong four
      {"\xF4\x90\x80\x80", "\"" + fffd + fffd + fffd + fffd + "\""},           // past U+10FFFF
      {"\xF5\x80", "\"" + fffd + fffd + "\""},
      {"\x80x", "\"" + fffd + "x\""},                                       // a lone continuation
      {"\xE2\x82", "\"" + fffd + fffd + "\""},                               // cut at the end
      {"\xE2\x82x", "\"" + fffd + fffd + "x\""},                             // cut by a plain byte
      {"\xFF", "\"" + fffd + "\""},
  };
  cases.insert(cases.end(), std::begin(utf8_cases), std::end(utf8_cases));
  const std::string head = header.substr(0, header.size() - 1) + ",_n\n";
  for (const Case& c : cases) {
    std::string quoted = "\"";
    for (char ch : c.cell) quoted += ch == '"' ? std::string("\"\"") : std::string(1, ch);
    const std::string out = output_of(head + "hill,150,100,50,100,6,2,1,6,2,1,0.5," + quoted + "\"\n", BatchFormat::Json);
    const std::string key = "\"_n\":";
    const std::size_t at = out.find(key);
    ASSERT_NE(at, std::string::npos) << out;
    const std::size_t value = at + key.size();
    EXPECT_EQ(out.substr(value, out.find(",\"antennas\"", value) - value), c.json) << testing::PrintToString(c.cell);
  }
}

TEST(BatchOutput, KilometreColumnsFollowTheMiles) {
  const std::string out = output_of(header + "hill,150,100,50,100,6,2,1,6,2,1,0.5\n", BatchFormat::Csv, true);
  const std::string first_line = out.substr(0, out.find('\n'));
  EXPECT_NE(first_line.find("range_mi_99_9,range_km_50,range_km_75,range_km_90,range_km_95,range_km_99,"
                            "range_km_99_9,limit_50"),
            std::string::npos);
  EXPECT_NE(out.find(",25.11,185.606,142.411,98.379,81.352,58.789,40.411,fourth-power,"), std::string::npos);
}

// The output keeps the input's delimiter; a field that holds it is quoted.
TEST(BatchOutput, SemicolonsInSemicolonsOut) {
  const std::string out = output_of(
      "_site;frequency_mhz;higher_ft;lower_ft;power_w;tx_gain_dbi;tx_line_loss_db;tx_extra_loss_db;"
      "rx_gain_dbi;rx_line_loss_db;rx_extra_loss_db;required_uv\n"
      "a;b,c;150;100;50;100;6;2;1;6;2;1;0.5\n"
      "\"a;b,c\";150;100;50;100;6;2;1;6;2;1;0.5\n",
      BatchFormat::Csv, false, ';');
  // Too many fields: the first twelve stand in the input columns.
  EXPECT_NE(out.find("\na;b,c;150;100;50;100;6;2;1;6;2;1;;;;;;;;;;;;;;;;13 fields where the header has 12\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("\n\"a;b,c\";150;100;50;100;6;2;1;6;2;1;0.5;both-higher;169.0103;8.68322;115.33;"),
            std::string::npos)
      << out;
}

// Every field that holds the delimiter, a quote or a line end is quoted,
// numbers and header names too.  The command line refuses a delimiter
// that a number can hold; the output does not count on it.
TEST(BatchOutput, AnyFieldThatHoldsTheDelimiterIsQuoted) {
  std::string input = header + "hill,150,100,50,100,6,2,1,6,2,1,0.5\n";
  std::replace(input.begin(), input.end(), ',', '3');
  const std::string out = output_of(input, BatchFormat::Csv, true, '3');
  std::string row;
  for (const char* field : {"hill", "150", "100", "50", "100", "6", "2", "1", "6", "2", "1", "0.5", "both-higher",
                            "\"169.0103\"", "\"8.68322\"", "\"115.33\"", "88.49", "\"61.13\"", "50.55", "\"36.53\"",
                            "25.11", "185.606", "142.411", "\"98.379\"", "\"81.352\"", "58.789", "40.411"})
    row += std::string(field) + "3";
  EXPECT_NE(out.find("\n" + row + "fourth-power3"), std::string::npos) << out;
  // Each line splits into as many fields as the header has.
  for (std::size_t start = 0, end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
    std::size_t fields = 1;
    bool quoted = false;
    for (std::size_t i = start; i < end; ++i) {
      if (out[i] == '"') quoted = !quoted;
      if (out[i] == '3' && !quoted) ++fields;
    }
    EXPECT_EQ(fields, 12U + 22U) << out.substr(start, end - start);
  }
}
