#include "platform/medisoft/DemoCatalog.h"

#include <array>

namespace medisoft::demo {

namespace {

constexpr std::array<std::string_view, 30> kFemale = {
    "Mary",   "Linda", "Susan",  "Karen",  "Nancy",  "Laura", "Emily", "Grace", "Hannah", "Olivia",
    "Sophia", "Chloe", "Rachel", "Megan",  "Julia",  "Alice", "Diana", "Helen", "Irene",  "Joyce",
    "Monica", "Paula", "Rosa",   "Sandra", "Teresa", "Vera",  "Wendy", "Ava",   "Brenda", "Carmen"};

constexpr std::array<std::string_view, 30> kMale = {
    "James",  "Robert", "Michael", "David",  "William", "Thomas",  "Daniel", "Matthew", "Anthony", "Mark",
    "Steven", "Paul",   "Andrew",  "Joshua", "Kevin",   "Brian",   "George", "Edward",  "Ronald",  "Jason",
    "Ryan",   "Gary",   "Eric",    "Peter",  "Frank",   "Raymond", "Samuel", "Victor",  "Walter",  "Luis"};

constexpr std::array<std::string_view, 40> kLast = {
    "Abbott",  "Barnes",   "Carver",  "Dalton",   "Ellison",   "Fowler",   "Garrett",   "Hensley",
    "Ingram",  "Jarvis",   "Keller",  "Lambert",  "Maddox",    "Norwood",  "Ortega",    "Pruitt",
    "Quinlan", "Ramsey",   "Sawyer",  "Thornton", "Underhill", "Vaughn",   "Whitaker",  "Yates",
    "Zamora",  "Bishop",   "Colton",  "Delgado",  "Emerson",   "Fletcher", "Gallagher", "Holloway",
    "Iverson", "Jennings", "Kendall", "Lowell",   "Mercer",    "Nolan",    "Osborne",   "Pearce"};

constexpr std::array<std::string_view, 24> kStreets = {
    "Oak Hollow Dr",  "Cedar Bend Ln",   "Mesa Verde Trl",    "Pecan Grove Rd", "Bluebonnet Way",
    "Live Oak St",    "Red Bud Cv",      "Limestone Dr",      "Mockingbird Ln", "Sunset Ridge Rd",
    "Canyon View Dr", "Willow Creek Dr", "Prairie Rose Ln",   "Stonegate Blvd", "Riverside Dr",
    "Maple Leaf Ct",  "Juniper Pass",    "Hill Country Blvd", "Elm Park Dr",    "Falcon Crest Rd",
    "Granite Ave",    "Harvest Moon Ln", "Indian Paint Dr",   "Lantana Ridge"};

constexpr std::array<Place, 14> kPlaces = {{
    {"Austin", "TX", "78704"},
    {"Austin", "TX", "78745"},
    {"Austin", "TX", "78731"},
    {"Austin", "TX", "78758"},
    {"Round Rock", "TX", "78664"},
    {"Cedar Park", "TX", "78613"},
    {"Pflugerville", "TX", "78660"},
    {"Georgetown", "TX", "78626"},
    {"Leander", "TX", "78641"},
    {"Kyle", "TX", "78640"},
    {"San Marcos", "TX", "78666"},
    {"Buda", "TX", "78610"},
    {"Manor", "TX", "78653"},
    {"Lakeway", "TX", "78734"},
}};

constexpr std::array<Procedure, 22> kProcedures = {{
    {"99202", "New patient office visit, 15-29 min", 'A', 9500},
    {"99203", "New patient office visit, 30-44 min", 'A', 14000},
    {"99212", "Established patient visit, 10-19 min", 'A', 7000},
    {"99213", "Established patient visit, 20-29 min", 'A', 11000},
    {"99214", "Established patient visit, 30-39 min", 'A', 16500},
    {"99396", "Preventive visit, established, 40-64", 'A', 22500},
    {"93000", "Electrocardiogram, complete", 'A', 5500},
    {"94640", "Airway inhalation treatment", 'A', 3800},
    {"71046", "Chest x-ray, 2 views", 'A', 9500},
    {"90471", "Immunization administration", 'A', 2500},
    {"90686", "Influenza vaccine, quadrivalent, IM", 'A', 3200},
    {"36415", "Routine venipuncture", 'C', 1500},
    {"81002", "Urinalysis, non-automated, w/o scope", 'C', 1200},
    {"85025", "Complete blood count w/ auto diff", 'C', 2800},
    {"80053", "Comprehensive metabolic panel", 'C', 4200},
    {kPaymentCode, "Insurance payment", 'I', 0},
    {kAdjustmentCode, "Insurance adjustment", 'S', 0},
    {kBillingNoteCode, "Billing note", 'Z', 0},
    {kWriteOffCode, "Contractual write-off", 'T', 0},
    {kDeductibleCode, "Deductible", 'P', 0},
    {kWithholdCode, "Withhold", 'U', 0},
    {kTakebackCode, "Insurance takeback", 'V', 0},
}};

constexpr std::array<Diagnosis, 15> kDiagnoses = {{
    {"I10", "Essential hypertension", "401.9", "Unspecified essential hypertension", "I10",
     "Essential (primary) hypertension"},
    {"E11.9", "Type 2 diabetes", "250.00", "Diabetes mellitus type II, without complication", "E11.9",
     "Type 2 diabetes mellitus without complications"},
    {"E78.5", "Hyperlipidemia", "272.4", "Other and unspecified hyperlipidemia", "E78.5",
     "Hyperlipidemia, unspecified"},
    {"J06.9", "Upper respiratory infection", "465.9", "Acute upper respiratory infections, unsp site",
     "J06.9", "Acute upper respiratory infection, unspecified"},
    {"M54.50", "Low back pain", "724.2", "Lumbago", "M54.50", "Low back pain, unspecified"},
    {"Z00.00", "Adult general exam", "V70.0", "Routine general medical examination", "Z00.00",
     "Encounter for general adult exam w/o abnormal findings"},
    {"F41.9", "Anxiety", "300.00", "Anxiety state, unspecified", "F41.9", "Anxiety disorder, unspecified"},
    {"J45.909", "Asthma", "493.90", "Asthma, unspecified", "J45.909", "Unspecified asthma, uncomplicated"},
    {"K21.9", "Reflux", "530.81", "Esophageal reflux", "K21.9",
     "Gastro-esophageal reflux disease without esophagitis"},
    {"N39.0", "Urinary tract infection", "599.0", "Urinary tract infection, site not specified", "N39.0",
     "Urinary tract infection, site not specified"},
    {"H66.90", "Otitis media", "382.9", "Unspecified otitis media", "H66.90",
     "Otitis media, unspecified, unspecified ear"},
    {"G43.909", "Migraine", "346.90", "Migraine, unspecified", "G43.909",
     "Migraine, unsp, not intractable, w/o status migrainosus"},
    {"Z23", "Immunization", "V04.81", "Need for influenza vaccination", "Z23", "Encounter for immunization"},
    {"E66.9", "Obesity", "278.00", "Obesity, unspecified", "E66.9", "Obesity, unspecified"},
    {"R05.9", "Cough", "786.2", "Cough", "R05.9", "Cough, unspecified"},
}};

constexpr std::array<Carrier, 5> kCarriers = {{
    {"MCR",
     "Medicare Part B",
     "Medicare",
     "",
     "MCR",
     "04412",
     "P.O. Box 3418",
     {"Camp Hill", "PA", "17011"},
     true},
    {"MCD",
     "Texas Medicaid",
     "Medicaid",
     "",
     "MCD",
     "73102",
     "P.O. Box 20555",
     {"Austin", "TX", "78720"},
     true},
    {"LSH",
     "Lone Star Health Plan",
     "PPO",
     "Lone Star PPO",
     "COM",
     "52814",
     "P.O. Box 660127",
     {"Dallas", "TX", "75266"},
     false},
    {"SMI",
     "Summit Mutual Insurance",
     "Group Health Plan",
     "Summit Choice",
     "COM",
     "73019",
     "P.O. Box 17880",
     {"Denver", "CO", "80217"},
     false},
    {"PCH",
     "Pinecrest HMO",
     "HMO",
     "Pinecrest Select",
     "HMO",
     "61873",
     "P.O. Box 4410",
     {"Houston", "TX", "77210"},
     false},
}};

constexpr std::array<Taxonomy, 4> kTaxonomies = {{
    {"207Q00000X", "MD"},  // family medicine
    {"207R00000X", "MD"},  // internal medicine
    {"208000000X", "DO"},  // pediatrics
    {"363LF0000X", "NP"},  // family nurse practitioner
}};

}  // namespace

std::span<const std::string_view> FemaleFirstNames() { return kFemale; }
std::span<const std::string_view> MaleFirstNames() { return kMale; }
std::span<const std::string_view> LastNames() { return kLast; }
std::span<const std::string_view> StreetNames() { return kStreets; }
std::span<const Place> PatientPlaces() { return kPlaces; }
std::span<const Procedure> Procedures() { return kProcedures; }
std::span<const Diagnosis> Diagnoses() { return kDiagnoses; }
std::span<const Carrier> Carriers() { return kCarriers; }
std::span<const Taxonomy> ProviderTaxonomies() { return kTaxonomies; }

}  // namespace medisoft::demo
