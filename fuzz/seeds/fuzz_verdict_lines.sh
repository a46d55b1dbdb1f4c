#!/bin/sh
# Seeds: a valid verdict and an invalid one, as the verifier writes them.
corpus=$1
printf 'kind valid\nother-version 0\ndifficulty 1\nscore 100\nawards 2\nupdates 358\nidentity 20261213 13853541\ngame-version 1.0.0\nname Tester       \nreason \n' > "$corpus/valid"
printf 'kind invalid\nother-version 1\ndifficulty 3\nscore 0\nawards 0\nupdates 1\nidentity 1 2\ngame-version 0.9.0\nname x\nreason recorded by another version\n' > "$corpus/other"
