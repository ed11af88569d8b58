#!/usr/bin/env python3
"""Writes data/ServerWorld/Default/SampleCollector.json: the sample account "collector"
(collector@example.com), and its roster of 250 monsters, enough for the monster picker to page
(13 pages of 20), in data/ServerWorld/Default/SignIn/<user id>.json, which the server loads when
the account first signs in. The monsters are made from a fixed seed, so the files only change
when this script does."""
import json
import random
from pathlib import Path

USER_ID = "7a3e5b1c-2d4f-4e6a-8b9c-0d1e2f3a4b5c"
COUNT = 250
FIRST_ID = 7001
RACES = [("race-drake", "Drake"), ("race-golem", "Golem"), ("race-sprite", "Sprite"),
         ("race-kraken", "Kraken")]
GENESIS = [1, 2, 4, 8, 16, 32]
ABILITIES = {1: ["ab-ember", "ab-inferno"], 2: ["ab-tide", "ab-mending"],
             4: ["ab-venom", "ab-miasma"], 8: ["ab-quake", "ab-stoneskin"],
             16: ["ab-frost", "ab-glacier"], 32: ["ab-void"]}
TIERS = [10, 13, 17, 22, 28, 35]
ATTRIBUTES = ["speed", "power", "dexterity", "focus", "strength", "health"]
BODIES = ["Body01", "Body02"]
EXTRAS = [(28, "BodyPattern", "BodyPattern_orangetigerstripes"),
          (28, "BodyPattern", "BodyPattern_blackonblackstripes"),
          (27, "BodySpots", "BodySpots_lightspots"), (14, "Head", "Head_Horns01"),
          (44, "Back", "Back_Wings01"), (13, "Face", "Face_Tusks01")]


def skin(skin_id, name, layer, colours=()):
    return {"Id": skin_id, "Name": name, "Description": "", "Rarity": 0, "Layer": layer,
            "HexColor": list(colours)}


def stored(collection, key, value):
    return {"collection": collection, "key": key, "userId": USER_ID, "value": value,
            "permissionRead": 1, "permissionWrite": 0}


def monster(dice, index):
    nft_id = str(FIRST_ID + index)
    race_id, race_name = dice.choice(RACES)
    genesis = dice.sample(GENESIS, dice.choice([1, 1, 2]))
    level = dice.randint(1, 30)
    attributes = []
    for name in ATTRIBUTES:
        value = dice.randint(5, 12)
        attributes.append({"initialValue": value, "baseValue": value, "currentValue": value,
                           "id": name})
    own = ABILITIES[genesis[0]]
    abilities = [{"levelRestriction": 1, "immutable": True, "abilityId": own[0]}]
    for restriction in (1, 5, 10):
        chosen = dice.choice(own + ["ab-focus", ""]) if level >= restriction else ""
        abilities.append({"levelRestriction": restriction, "immutable": False,
                          "abilityId": chosen})
    matches = dice.randint(0, 40)
    wins = dice.randint(0, matches)
    record = {
        "raceId": race_id, "nickname": f"{race_name} {index + 1}", "level": level,
        "xp": dice.randint(0, 99), "xpToNextLevel": 100 * (level + 1), "totalWins": wins,
        "genesis": genesis, "attributes": attributes, "currentHealthPoints": 100,
        "currentEnergyPoints": {"percentage": round(dice.uniform(0.2, 1.0), 2), "startTime": 0},
        "currentAbilityPoints": 3, "abilities": abilities,
        "items": [{"slotId": slot, "levelRestriction": restriction, "itemId": "", "quantity": 0}
                  for slot, restriction in ((0, 1), (1, 5), (2, 10))],
        "nft": "", "nftId": nft_id, "tier": dice.choice(TIERS), "image": "",
        "matchHistory": {"matchs": matches, "wins": wins, "losses": matches - wins},
        "likes": [], "dislikes": [], "staking": None}
    colours = ["%06x" % dice.randint(0, 0xFFFFFF) for _ in range(5)]
    body = BODIES[index % len(BODIES)]
    current = {"29": skin(f"{body}_base", body, 29, colours),
               "24": skin("Mouth01_base", "Mouth01", 24)}
    layer, name, skin_id = dice.choice(EXTRAS)
    current[str(layer)] = skin(skin_id, name, layer)
    unlocked = {"abilities": own + ["ab-focus"]}
    return nft_id, [stored("Monsters", f"nftId-{nft_id}", record),
                    stored("MonsterBodyParts", f"nftId-{nft_id}",
                           {"current": current, "original": current, "available": {}}),
                    stored("UnlockedAbilities", f"nftId-{nft_id}", unlocked)]


def main():
    dice = random.Random(250)
    ids, storage = [], []
    for index in range(COUNT):
        nft_id, objects = monster(dice, index)
        ids.append(nft_id)
        storage.extend(objects)
    storage.append(stored("UserInGameMonsters", USER_ID, {"monstersIds": ids}))
    world = {
        "_note": "Written by scripts/make-sample-roster.py: the sample account \"collector\" "
                 "(collector@example.com, password sample-password) with a roster of "
                 f"{COUNT} monsters.",
        "accounts": [{
            "userId": USER_ID, "username": "collector", "displayName": "Sample Collector",
            "avatarUrl": "MaleTrainer_1", "email": "collector@example.com",
            "password": "sample-password",
            "wallet": {"gvt": 0, "nrg": 100, "credits": 500, "monsterSlot": 1, "monsterRoll": 1},
            "metadata": {"starterMonsterGranted": True,
                         "currentBattleTeam": {"id": "team-1", "teamName": "First Team",
                                               "battleMode": 3, "monsterIds": ids[:3]}}}]}
    seeds = Path(__file__).resolve().parent.parent / "data/ServerWorld/Default"
    (seeds / "SampleCollector.json").write_text(json.dumps(world, separators=(",", ":")) + "\n")
    roster = {"_note": "Written by scripts/make-sample-roster.py: the roster of the sample "
                       "account \"collector\", loaded when it first signs in.",
              "storage": storage}
    (seeds / "SignIn").mkdir(exist_ok=True)
    (seeds / "SignIn" / f"{USER_ID}.json").write_text(
        json.dumps(roster, separators=(",", ":")) + "\n")


if __name__ == "__main__":
    main()
