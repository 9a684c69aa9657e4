# Shared by the tests of the JSON reports: source it with $schema set (the report's JSON
# Schema) and fail() defined.

# check REPORT EXIT_CODE PYTHON_ASSERTIONS: valid against the schema, then each assertion
# (a Python expression on `r`, the report, and `f`, its files by path where it lists
# files) holds.
check() {
    local report=$1 code=$2 assertions=$3
    python3 - "$schema" "$report" "$code" "$assertions" <<'PY' || fail "$report: see above"
import json, sys
import jsonschema
schema_path, report_path, code, assertions = sys.argv[1:]
with open(schema_path) as s:
    schema = json.load(s)
with open(report_path) as r:
    report = json.load(r)
jsonschema.Draft202012Validator.check_schema(schema)
errors = list(jsonschema.Draft202012Validator(schema).iter_errors(report))
for e in errors:
    print(f"schema: {list(e.absolute_path)}: {e.message}")
r = report
f = {file["path"]: file for file in r.get("files", [])}
bad = errors != [] or r["exit_code"] != int(code)
if r["exit_code"] != int(code):
    print(f"exit_code {r['exit_code']}, the run's was {code}")
for line in assertions.strip().splitlines():
    if not eval(line):
        print(f"does not hold: {line}")
        bad = True
if bad:
    print(json.dumps(r, indent=2))
sys.exit(1 if bad else 0)
PY
}

# can_trace: strace is installed and may trace here.
can_trace() {
    command -v strace >/dev/null && strace -f -qq -o /dev/null true 2>/dev/null
}

# flushed_with_folder TRACE REPORT: in TRACE (strace -f -y -e trace=fsync,fdatasync), the
# report was flushed and then its folder, so that after a power cut the report is there
# under its name.
flushed_with_folder() {
    local trace=$1 report folder
    report=$(realpath "$2")
    folder=$(dirname "$report")
    awk -v report="<$report>" -v folder="<$folder>" '
        /(fsync|fdatasync)\(/ && / = 0$/ {
            if (index($0, report)) file = NR
            else if (file && index($0, folder)) { found = 1; exit }
        }
        END { exit found ? 0 : 1 }' "$trace" ||
        fail "the report $2 was not flushed with its folder: $(cat "$trace")"
}
