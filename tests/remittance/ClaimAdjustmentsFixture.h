#pragma once
// An EOB whose claims carry claim-level adjustments (CAS before a claim's first service line),
// read from an 835 file into a practice built for it: the fixture of the tests that post it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PostingFixture.h"
#include "remittance/EraOptionsWindow.h"

namespace eobtest {

// A claim of one line: CLP04 59.58 = SVC03 60.80 less the claim's CO-253 1.22 (the smallest case).
// A claim of two lines: CLP04 198.99 = 60.00 + 140.00 less CO-253 1.01, split 0.30 and 0.71 by the
// lines' payments (30.3 and 70.7 cents: the cent left over goes to the larger remainder).
inline std::string Eob() {
  const std::vector<std::string> body = {
      "ST*835*0001",
      "BPR*I*258.57*C*ACH*CCP*01*111000025*DA*0012345678*1512345678**01*121000248*DA*9876543210*20240220",
      "TRN*1*EFT2001*1512345678",
      "DTM*405*20240219",
      "N1*PR*ACME INSURANCE*XV*62308",
      "N1*PE*GOOD CLINIC PA*XX*1234567893",
      "LX*1",
      "CLP*PC25001*1*100.00*59.58*0*12*2024021900001*11*1",
      "CAS*CO*253*1.22",
      "NM1*QC*1*ADAMS*ANNA****MI*XJH100000001",
      "SVC*HC:99213*100.00*60.80**1",
      "DTM*472*20240115",
      "CAS*CO*45*39.20",
      "REF*6R*4001",
      "CLP*PC25002*1*300.00*198.99*0*12*2024021900002*11*1",
      "CAS*CO*253*1.01",
      "NM1*QC*1*BAKER*BEN****MI*XJH100000002",
      "SVC*HC:99213*100.00*60.00**1",
      "DTM*472*20240115",
      "CAS*CO*45*40.00",
      "REF*6R*4002",
      "SVC*HC:99214*200.00*140.00**1",
      "DTM*472*20240115",
      "CAS*CO*45*60.00",
      "REF*6R*4003",
  };
  std::string text =
      "ISA*00*          *00*          *ZZ*ACMEINS        *ZZ*GOODCLINIC     "
      "*240219*1100*^*00501*000002201*0*P*:~\n"
      "GS*HP*ACMEINS*GOODCLINIC*20240219*1100*2201*X*005010X221A1~\n";
  for (const std::string& s : body) text += s + "~\n";
  text += "SE*" + std::to_string(body.size() + 1) + "*0001~\nGE*1*2201~\nIEA*1*000002201~\n";
  return text;
}

class ClaimAdjustments : public PostingTest {
 protected:
  ClaimAdjustments() {
    Policy("ACME1", {{"PaymentTakebackCode", "TAKEBK"}, {"ApplyReversals", true}});
    PatientClaim("PC25001", {acme});
    NewCharge(Currency(100), {{"Entry Number", 4001}, {"Procedure Code", "99213"}});
    PatientClaim("PC25002", {acme});
    NewCharge(Currency(100), {{"Entry Number", 4002}, {"Procedure Code", "99213"}});
    NewCharge(Currency(200), {{"Entry Number", 4003}, {"Procedure Code", "99214"}});
    for (const char* chart : {"PC25001", "PC25002"})
      practice.Db().Execute(
          "Update MWPAT Set \"Patient Reference Balance\" = " + std::string(chart[6] == '1' ? "100" : "300") +
          " Where \"Chart Number\" = '" + chart + "'");
  }
  static db::Currency Currency(int units) { return db::Currency::FromUnits(units); }

  // Reads the EOB with CO-45 and CO-253 written off by INSWO.
  void Read(bool severalLines) {
    frm835Setup->cbApplyPaymentWithLevelAdjs->setChecked(severalLines);
    ReadEob("claim-adjustments.835", Eob(), "000002201", 1);
    ChangeWorking(
        "Update ADJCODES Set InsuranceCode = 'ACME1', Apply = True, ApplySecondary = True, ApplyReversal = "
        "True, "
        "AdjustmentCode = 'INSWO' Where GroupCode = 'CO'");
  }
};

}  // namespace eobtest
