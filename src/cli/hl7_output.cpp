// SPDX-License-Identifier: GPL-3.0-or-later
// HL7 v2.5.1 ORU^R01, ER7 encoding: segments end with CR, fields | and
// components ^, the text escaped.
#include <cmath>
#include <cstdio>

#include "cli/lis_output.h"
#include "system/number_format.h"
#include "system/program_version.h"
#include "system/record_clock.h"
#include "system/sha256.h"

namespace vemko::cli {

// Writes identified samples as HL7 messages and defines the digest that names a sample in both HL7
// and FHIR, which is why SampleDigest stands outside the unnamed namespace. It hashes the sample,
// the lab's numbers, the database's hash and the threshold, but not the time, so the same input
// keeps its id from run to run. Hl7Writer formats the run's constant fields once, then Append
// builds one message a sample, passing free text through Escaped. Framing depends on the run:
// either a file and batch envelope from Header and Footer, or MLLP bytes around each message.
std::string SampleDigest(const SampleItem& item, const Database& db) {
  Sha256 h;
  const char nul[1] = {0};
  char threshold[32];
  // Nine significant digits are enough to tell any two floats apart, so two different thresholds
  // never give the same text.
  std::snprintf(threshold, sizeof threshold, "%.9g", static_cast<double>(db.threshold));
  for (std::string_view part : {std::string_view(item.id), std::string_view(item.sample), std::string_view(db.hash),
                                std::string_view(threshold), std::string_view(item.echo.accession),
                                std::string_view(item.echo.isolate), std::string_view(item.echo.patient)}) {
    h.Update(part);
    // The zero byte marks where a part ends. Without it, an accession "12" with isolate "3" would
    // hash the same as "1" with "23".
    h.Update(std::string_view(nul, 1));
  }
  return HexDigits(h.Finish()).substr(0, 32);
}

namespace {

// A text in a field: the delimiters and the escape character escaped, the
// line breaks and other control characters as hex.
std::string Escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '|': out += "\\F\\"; break;
      case '^': out += "\\S\\"; break;
      case '&': out += "\\T\\"; break;
      case '~': out += "\\R\\"; break;
      // The text is read once, character by character, so the backslashes added for other
      // characters are not escaped again: a|b becomes a\F\b.
      case '\\': out += "\\E\\"; break;
      default:
        // A raw CR would end the segment; here it becomes \X0D\. The cast keeps UTF-8 bytes from
        // 0x80 up out of this branch where char is signed and they would compare as negative.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
          char hex[8];
          std::snprintf(hex, sizeof hex, "\\X%02X\\", static_cast<unsigned char>(c));
          out += hex;
        } else {
          out += c;
        }
    }
  }
  return out;
}

// DTM: YYYYMMDDHHMMSS and the zone's offset.
std::string Hl7Time(std::time_t when) { return LocalTimeWithZone(when, "%Y%m%d%H%M%S", false); }

class Hl7Writer : public LisWriter {
 public:
  explicit Hl7Writer(LisRun run) : run_(std::move(run)), time_(Hl7Time(run_.when)) {
    method_ = std::string(kMethodCode) + "^" + Escaped(std::string(kMethodName) + " " + std::string(ProgramVersion())) +
              "^L";
    equipment_ = Escaped(run_.db->hash) + "^VEMKO";
  }

  std::string Header() const override {
    // MLLP frames each message by itself, so the batch envelope is left out, here and in Footer
    // alike.
    if (run_.mllp) return {};
    return "FHS|^~\\&|VEMKO||||" + time_ + "\rBHS|^~\\&|VEMKO||||" + time_ + "\r";
  }

  std::string Footer(size_t messages) const override {
    if (run_.mllp) return {};
    // The count comes from the caller and has to equal the messages appended, refused samples not
    // counted. The 1 is the single batch that Header opened.
    return "BTS|" + std::to_string(messages) + "\rFTS|1\r";
  }

  void Append(std::string* out, const SampleItem& item, const Identification* r) const override {
    // A refused sample gives no message, so nothing may be written before this test, not even the
    // MLLP start byte.
    if (!r) return;
    const Database& db = *run_.db;
    const LabAnswer& a = r->answer;
    const std::string status = IsIdentification(a) ? "F" : "P";
    const std::string isolate = Escaped(item.echo.isolate);
    if (run_.mllp) out->push_back('\x0b');
    out->append("MSH|^~\\&|VEMKO||||").append(time_).append("||ORU^R01^ORU_R01|");
    // The control id is the first 20 of the digest's 32 hex digits, so sending the same sample
    // again repeats the id.
    out->append(SampleDigest(item, db).substr(0, 20)).append("|P|2.5.1||||||UNICODE UTF-8\r");
    if (!item.echo.patient.empty()) out->append("PID|1||").append(Escaped(item.echo.patient)).append("\r");
    const std::string service = std::string(kOrganismLoinc) + "^" + kOrganismLoincName + "^LN";
    out->append("OBR|1|").append(Escaped(item.id)).append("|").append(Escaped(item.echo.accession));
    // The bars are positions: 18 of them lead from field 7, the time, to field 25, the result
    // status. One more or less would move the status into another field.
    out->append("|").append(service).append("|||").append(time_).append("||||||||||||||||||").append(status);
    out->append("\r");
    // The organism, its own code first and one more as the alternate.
    const std::vector<Coding> codings = AnswerCodings(a, db, run_.codes);
    std::string value;
    // The field has room for two triples of code, name and system, so a third coding is dropped.
    // Each part is escaped on its own because the ^ between them must stay a delimiter.
    for (size_t i = 0; i < codings.size() && i < 2; ++i) {
      if (i) value += "^";
      value += Escaped(codings[i].code) + "^" + Escaped(codings[i].display) + "^" +
               Escaped(Hl7CodeSystem(codings[i].system));
    }
    // Here v, code and units go out as given, since they may hold ^ as a delimiter; callers escape
    // the parts first. Status, isolate, time, method and equipment are the same in each OBX of the
    // message.
    auto obx = [&](int set, const char* type, const std::string& code, const std::string& v, const std::string& units) {
      out->append("OBX|").append(std::to_string(set)).append("|").append(type).append("|").append(code);
      out->append("|").append(isolate).append("|").append(v).append("|").append(units).append("|||||").append(status);
      out->append("|||").append(time_).append("|||").append(method_).append("|").append(equipment_).append("\r");
    };
    obx(1, "CWE", service, value, "");
    out->append("NTE|1|L|").append(Escaped(AnswerNote(a, *r, db))).append("\r");
    if (std::isfinite(a.score)) {
      // The score goes out as a percentage, 0.9876 as 98.76. A score that is not finite has no
      // number to send, so this segment and its band note are left out together.
      obx(2, "NM", "VEMKO-SCORE^Identification score^L", FormatFixed(a.score * 100, 2), "%^percent^UCUM");
      out->append("NTE|2|L|").append(Escaped(std::string(AnswerBandWord(a)))).append("\r");
    }
    if (run_.mllp) out->append("\x1c\r");
  }

 private:
  LisRun run_;
  std::string time_, method_, equipment_;
};

}  // namespace

std::unique_ptr<LisWriter> MakeHl7Writer(LisRun run) { return std::make_unique<Hl7Writer>(std::move(run)); }

}  // namespace vemko::cli
