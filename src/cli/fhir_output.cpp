// SPDX-License-Identifier: GPL-3.0-or-later
// FHIR R4: a Bundle of type collection a sample, a line each (NDJSON),
// holding a DiagnosticReport and the Observation of the organism.
#include <cmath>
#include <cstdio>

#include "cli/json.h"
#include "cli/lis_output.h"
#include "database/journal.h"
#include "system/program_version.h"
#include "system/sha256.h"

namespace vemko::cli {
namespace {

// A UUID (version 4 form) made from the digest and a part's name: stable
// for the same input.
std::string Uuid(const std::string& digest, std::string_view part) {
  // The part's name goes into the hash so that the report and the observation of one sample get
  // different UUIDs from the same digest. 32 hex digits are the 128 bits of a UUID.
  std::string hex = Sha256Hex(digest + "/" + std::string(part)).substr(0, 32);
  hex[12] = '4';
  // The digit after the third dash carries the variant, which must be 8, 9, a or b. The low two
  // bits of the hash's own digit choose among them: e is 14, 14 & 3 is 2, which gives a.
  hex[16] = "89ab"[(hex[16] >= 'a' ? hex[16] - 'a' + 10 : hex[16] - '0') & 3];
  return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-" +
         hex.substr(20);
}

// The three values go through JsonString, which also supplies their quotes; callers pass plain
// text.
std::string CodingJson(const std::string& system, const std::string& code, const std::string& display) {
  return "{\"system\":" + JsonString(system) + ",\"code\":" + JsonString(code) + ",\"display\":" +
         JsonString(display) + "}";
}

std::string OrganismCode() {
  return "{\"coding\":[" + CodingJson("http://loinc.org", kOrganismLoinc, kOrganismLoincName) + "],\"text\":" +
         JsonString(kOrganismLoincName) + "}";
}

// Builds each Bundle as text, with no JSON tree in between. What is the same for the whole run
// (time, method, device) is formatted once in the constructor, and Append adds what belongs to one
// sample. The Bundle and resource ids and the UUIDs come from SampleDigest, so a second run over
// the same sample, database and threshold gives the same ids even though its time may differ.
class FhirWriter : public LisWriter {
 public:
  // The time is read from run_, not from the parameter, which has been moved from by then. This
  // relies on run_ being declared before time_. The database behind run_.db must outlive the
  // writer.
  explicit FhirWriter(LisRun run) : run_(std::move(run)), time_(JournalTime(run_.when)) {
    const std::string version(ProgramVersion());
    method_ = "{\"coding\":[" + CodingJson(kLocalCodeSystem, kMethodCode, kMethodName) + "],\"text\":" +
              JsonString(std::string(kMethodName) + " " + version) + "}";
    device_ = "{\"display\":" + JsonString("Vemko " + version + ", database " + run_.db->hash) + "}";
  }

  // NDJSON has no envelope around its lines, so there is nothing to write before or after the
  // samples.
  std::string Header() const override { return {}; }
  std::string Footer(size_t) const override { return {}; }

  void Append(std::string* out, const SampleItem& item, const Identification* r) const override {
    // A null result stands for a refused sample: it gets no line at all, not an empty Bundle.
    if (!r) return;
    const Database& db = *run_.db;
    const LabAnswer& a = r->answer;
    const std::string digest = SampleDigest(item, db);
    // One status serves both resources, so report and observation cannot disagree on whether the
    // answer is final.
    const std::string status = IsIdentification(a) ? "final" : "preliminary";
    // Each UUID is made once here because the observation's is needed twice: as the report's
    // result reference and as the observation's own fullUrl. The two must match for the link to
    // resolve inside the Bundle.
    const std::string report_uuid = Uuid(digest, "report"), observation_uuid = Uuid(digest, "observation");
    const std::string note = AnswerNote(a, *r, db);
    std::string subject, specimen;
    if (!item.echo.patient.empty())
      subject = ",\"subject\":{\"identifier\":{\"value\":" + JsonString(item.echo.patient) + "}}";
    if (!item.echo.isolate.empty())
      specimen = ",\"specimen\":{\"identifier\":{\"value\":" + JsonString(item.echo.isolate) + "},\"display\":" +
                 JsonString("Isolate " + item.echo.isolate) + "}";

    // The organism as one CodeableConcept, used twice below: as the element of the report's
    // conclusionCode and as the observation's value. With no codings the array stays empty and the
    // text still names the answer.
    std::string value = "{\"coding\":[";
    const std::vector<Coding> codings = AnswerCodings(a, db, run_.codes);
    for (size_t i = 0; i < codings.size(); ++i)
      value += (i ? "," : "") + CodingJson(FhirCodeSystem(codings[i].system), codings[i].code, codings[i].display);
    value += "],\"text\":" + JsonString(AnswerDisplayName(a)) + "}";

    std::string components;
    // JSON has no NaN or infinity, so a score that is not finite leaves out the whole component
    // list, the band included.
    if (std::isfinite(a.score)) {
      components = ",\"component\":[{\"code\":{\"coding\":[" +
                   CodingJson(kLocalCodeSystem, "score", "Identification score") +
                   "]},\"valueQuantity\":{\"value\":" + JsonNumber(a.score) +
                   ",\"unit\":\"1\",\"system\":\"http://unitsofmeasure.org\",\"code\":\"1\"}},{\"code\":{\"coding\":[" +
                   CodingJson(kLocalCodeSystem, "band", "Identification band") + "]},\"valueString\":" +
                   JsonString(std::string(AnswerBandWord(a))) + "}]";
    }

    out->append("{\"resourceType\":\"Bundle\",\"id\":\"").append(digest).append("\",\"type\":\"collection\",");
    out->append("\"timestamp\":").append(JsonString(time_)).append(",\"entry\":[");
    // The report.
    out->append("{\"fullUrl\":\"urn:uuid:").append(report_uuid).append("\",\"resource\":{");
    out->append("\"resourceType\":\"DiagnosticReport\",\"id\":\"").append(digest).append("-report\"");
    if (!item.echo.accession.empty())
      out->append(",\"identifier\":[{\"value\":").append(JsonString(item.echo.accession)).append("}]");
    out->append(",\"status\":\"").append(status).append("\",\"code\":").append(OrganismCode()).append(subject);
    out->append(",\"issued\":").append(JsonString(time_));
    out->append(",\"result\":[{\"reference\":\"urn:uuid:").append(observation_uuid).append("\"}]");
    out->append(",\"conclusion\":").append(JsonString(note)).append(",\"conclusionCode\":[").append(value);
    // Closes the conclusionCode array, the report and its entry; the comma leads on to the second
    // entry.
    out->append("]}},");
    // The organism.
    out->append("{\"fullUrl\":\"urn:uuid:").append(observation_uuid).append("\",\"resource\":{");
    out->append("\"resourceType\":\"Observation\",\"id\":\"").append(digest).append("-organism\"");
    out->append(",\"identifier\":[{\"system\":\"urn:vemko:sample\",\"value\":").append(JsonString(item.id)).append("}]");
    out->append(",\"status\":\"").append(status).append("\",\"code\":").append(OrganismCode()).append(subject);
    out->append(",\"effectiveDateTime\":").append(JsonString(time_));
    out->append(",\"valueCodeableConcept\":").append(value);
    out->append(",\"note\":[{\"text\":").append(JsonString(note)).append("}]");
    out->append(",\"method\":").append(method_).append(specimen).append(",\"device\":").append(device_);
    // The component list brings its own leading comma, or is empty. The brackets then close the
    // observation, its entry, the entry list and the Bundle, and the line break ends the sample's
    // NDJSON line.
    out->append(components).append("}}]}\n");
  }

 private:
  // Must stay the first member: the constructor's initialiser of time_ reads run_, and members are
  // initialised in the order they are declared.
  LisRun run_;
  std::string time_, method_, device_;
};

}  // namespace

std::unique_ptr<LisWriter> MakeFhirWriter(LisRun run) { return std::make_unique<FhirWriter>(std::move(run)); }

}  // namespace vemko::cli
