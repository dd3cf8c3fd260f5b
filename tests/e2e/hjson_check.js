// Parses an HJSON text (a file, or - for standard input) with the hjson package of the npm
// registry, the reader of ENiGMA's menus, and prints it as JSON; a parse error is printed and
// ends with status 1. NODE_PATH names where the package is installed (make check: BUILD/npm).
"use strict";
const fs = require("fs");
const Hjson = require("hjson");

const source = fs.readFileSync(process.argv[2] === "-" || !process.argv[2] ? 0 : process.argv[2], "utf8");
try {
    process.stdout.write(JSON.stringify(Hjson.parse(source)) + "\n");
} catch (error) {
    process.stdout.write("HJSON parse error: " + error.message + "\n");
    process.exit(1);
}
