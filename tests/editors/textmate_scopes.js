// SPDX-License-Identifier: MIT
// Runs a TextMate grammar in VS Code's own engine (vscode-textmate over the Oniguruma regular
// expressions) and prints, for each line of a file, the scopes of every character as JSON:
//   node textmate_scopes.js GRAMMAR.json FILE
// The modules come from the folder NODE_PATH names (scripts/install-deps editors fills it).
'use strict';
const fs = require('fs');
const path = require('path');
const textmate = require('vscode-textmate');
const oniguruma = require('vscode-oniguruma');

async function main() {
    const [grammarPath, filePath] = process.argv.slice(2);
    const wasm = fs.readFileSync(path.join(path.dirname(require.resolve('vscode-oniguruma')), 'onig.wasm'));
    await oniguruma.loadWASM(wasm.buffer.slice(wasm.byteOffset, wasm.byteOffset + wasm.byteLength));
    const grammarText = fs.readFileSync(grammarPath, 'utf8');
    const registry = new textmate.Registry({
        onigLib: Promise.resolve({
            createOnigScanner: (patterns) => new oniguruma.OnigScanner(patterns),
            createOnigString: (s) => new oniguruma.OnigString(s),
        }),
        loadGrammar: async () => textmate.parseRawGrammar(grammarText, grammarPath),
    });
    const scopeName = JSON.parse(grammarText).scopeName;
    const grammar = await registry.loadGrammar(scopeName);
    if (!grammar) throw new Error(`no grammar for ${scopeName}`);
    let stack = textmate.INITIAL;
    const lines = fs.readFileSync(filePath, 'utf8').split('\n');
    if (lines[lines.length - 1] === '') lines.pop();
    const result = [];
    for (const line of lines) {
        const { tokens, ruleStack } = grammar.tokenizeLine(line, stack);
        const scopes = [];
        for (const token of tokens)
            for (let i = token.startIndex; i < Math.min(token.endIndex, line.length); ++i) scopes[i] = token.scopes;
        result.push(scopes);
        stack = ruleStack;
    }
    process.stdout.write(JSON.stringify({ scopeName, lines: result }));
}

main().catch((e) => {
    console.error(e.message || e);
    process.exit(1);
});
